// Scene 5, the options screen: vibration, the music and effect volumes (heard as they change),
// saving to and loading from the memory card, and the way back to mode select. The option values
// themselves live in myCF_OptionValues for the whole run.
#include "racer/frontend/myCF_Option.h"

#include <cstddef>

#include "platform/core/machine.h"
#include "racer/core/input.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/sound_se.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_OptionValues.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_Sprite.h"
#include "racer/frontend/myMemcard.h"

namespace {

constexpr const char* kTag = "myCF_Option.c";

constexpr int32_t kEntryFrames = 20;
constexpr int32_t kConfirmFrames = 20;
constexpr int32_t kSeDecide = 0, kSeLeave = 1, kSeMove = 2;

// The menu colours: the focused part's selected and other elements, the unfocused part's.
constexpr uint8_t kBright[4] = {128, 128, 128, 128};
constexpr uint8_t kNormal[4] = {58, 58, 58, 128};
constexpr uint8_t kDimBright[4] = {50, 50, 50, 128};
constexpr uint8_t kDim[4] = {30, 30, 30, 128};

// Layout items of scene 5.
constexpr int32_t kItemBackdrop = 0;
constexpr int32_t kItemRowLabel = 4;  // rows 2..5: items 4..7
constexpr int32_t kItemVibrationOn = 44, kItemVibrationOff = 45;
constexpr int32_t kItemMusicLabel = 12, kItemMusicBar = 13;
constexpr int32_t kItemEffectLabel = 18, kItemEffectBar = 19;
constexpr int32_t kItemCardSave = 47, kItemCardLoad = 48;
constexpr int32_t kVolumeSegments = 5;

struct RowInfo {
  int32_t fields;   // fields while editing
  int32_t caption;  // caption item
};
constexpr RowInfo kRows[kOptionRowCount] = {
    {0, -1}, {0, -1},  // rows 0 and 1 are not used by this screen
    {1, 46},           // vibration
    {2, 24},           // music and effect volumes
    {2, 52},           // memory card: save, load
    {0, 53},           // exit
};

myCF_OptionContext* context = nullptr;
// A new boot has no context left from before.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { context = nullptr; });

struct Field {
  int32_t min, max, value;
};

// The fields of the row being edited, with their ranges and current values.
int32_t RowFields(int32_t row, Field* f) {
  switch (row) {
    case kOptionRowVibration:
      f[0] = {0, 1, myCF_Options.vibration};
      return 1;
    case kOptionRowVolumes:
      f[0] = {0, 5, myCF_Options.bgm_volume};
      f[1] = {0, 5, myCF_Options.se_volume};
      return 2;
    case kOptionRowCard:
      f[0] = {0, 0, 0};
      f[1] = {0, 0, 0};
      return 2;
    default:
      return 0;
  }
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The wheel's steering as a value of the range: the smallest k below the range for which the
// steering is under (k + 1) * 96 / r, else the maximum; an empty range gives the maximum.
int32_t WheelValue(const Field& f, int32_t steering) {
  const int32_t r = f.max - f.min;
  for (int32_t k = 0; k < r; ++k)
    if (steering < (k + 1) * 96 / r) return f.min + k;
  return f.max;
}

// The wheel picks the row by its steering: (k + 1) * 96 / 5 for k = 2, 3, 4.
int32_t WheelRow(int32_t steering) {
  for (int32_t k = kOptionRowVibration; k < kOptionRowExit; ++k)
    if (steering < (k + 1) * 96 / 5) return k;
  return kOptionRowExit;
}

void Blink(myCF_OptionContext* c) {
  c->blink_timer += 1.0f;
  if (!(c->blink_timer < 2.0f)) {
    c->blink_timer = 0.0f;
    c->blink_phase ^= 1;
  }
}

// The row list. True when the edit of the chosen row starts in this frame.
int32_t UpdateRowList(myCF_OptionContext* c, const InputState& in, bool* edit) {
  c->field_cursor = 0;
  const int32_t before = c->row_cursor;
  if (in.source == kInputSourceWheel) {
    c->row_cursor = WheelRow(in.steering);
    myCF_Options.wheel_edit = 1;
  } else {
    if (in.repeat & kVbLeft) --c->row_cursor;
    if (in.repeat & kVbRight) ++c->row_cursor;
  }
  if (c->row_cursor < kOptionRowVibration) c->row_cursor = kOptionRowExit;
  if (c->row_cursor > kOptionRowExit) c->row_cursor = kOptionRowVibration;
  if (c->row_cursor != before) myCF_PlaySe(kSeMove);
  *edit = false;
  if (in.pressed & kVbDecide) {
    myCF_PlaySe(kSeDecide);
    c->mode = 1;
    c->entry_countdown = kEntryFrames;
    *edit = true;
  }
  if (in.pressed & kVbBack) {
    myCF_PlaySe(kSeLeave);
    return 0;
  }
  return -1;
}

void ApplyVibration(int32_t value, bool changed, bool by_pad) {
  myCF_Options.vibration = value;
  if (changed && value == 0 && by_pad) {
    Input_EnableVibration(1);
    Input_Vibrate(0, kInputVibPad, 3, 30, 0);
  } else {
    Input_EnableVibration(0);
  }
}

// Editing the row at the cursor.
int32_t UpdateEdit(myCF_OptionContext* c, const InputState& in) {
  const int32_t row = c->row_cursor;
  Field f[2] = {};
  const int32_t fields = RowFields(row, f);
  const Field before[2] = {f[0], f[1]};
  const int32_t cursor_before = c->field_cursor;
  if (fields == 2) {
    if (in.repeat & kVbUp) --c->field_cursor;
    if (in.repeat & kVbDown) ++c->field_cursor;
    c->field_cursor = Clamp(c->field_cursor, 0, 1);
  }
  const bool by_wheel = in.source == kInputSourceWheel;
  if (fields > 0) {
    Field& edited = f[fields == 2 ? c->field_cursor : 0];
    if (by_wheel) {
      if (row == kOptionRowVibration) {
        edited.value = in.steering < -48 ? 0 : 1;
        myCF_Options.wheel_edit = 1;
      } else {
        edited.value = WheelValue(edited, in.steering);
      }
    } else {
      if (in.repeat & kVbLeft) --edited.value;
      if (in.repeat & kVbRight) ++edited.value;
    }
  }
  bool changed = false;
  for (int32_t i = 0; i < fields; ++i) {
    f[i].value = Clamp(f[i].value, f[i].min, f[i].max);
    changed = changed || f[i].value != before[i].value;
  }
  const bool decide = (in.pressed & kVbDecide) != 0;
  if (decide) {
    myCF_PlaySe(kSeDecide);
    c->mode = 0;
    c->confirm_wait = kConfirmFrames;
  } else if (in.pressed & kVbBack) {
    myCF_PlaySe(kSeDecide);
    c->mode = 0;
  }
  switch (row) {
    case kOptionRowVibration:
      ApplyVibration(f[0].value, f[0].value != before[0].value, !by_wheel);
      break;
    case kOptionRowVolumes:
      myCF_Options.bgm_volume = f[0].value;
      myCF_Options.se_volume = f[1].value;
      if (f[0].value != before[0].value) {
        Sound_SetBgmVolume(f[0].value);
        changed = false;  // the music is heard changing; no click
      }
      if (f[1].value != before[1].value) Sound_SetSeVolume(f[1].value);
      break;
    case kOptionRowCard:
      if (decide) {
        c->card_active = 1;
        myMemcard_Start(c->field_cursor == 0 ? kMcOpSave : kMcOpLoad);
      }
      break;
    case kOptionRowExit:
      return 0;
    default:
      break;
  }
  if (c->field_cursor != cursor_before || changed) myCF_PlaySe(kSeMove);
  return -1;
}

void DrawItem(int32_t item, const uint8_t* colour) {
  Layout_DrawItem(item, 0, &LayoutFullRect, colour, 0.0f, 0.0f, 1.0f, 1.0f);
}

void DrawValues(const myCF_OptionContext* c, const uint8_t* selected, const uint8_t* other,
                bool flash_off) {
  switch (c->row_cursor) {
    case kOptionRowVibration: {
      const int32_t v = myCF_Options.vibration;
      const uint8_t* chosen = flash_off ? other : selected;
      DrawItem(kItemVibrationOn, v == 0 ? chosen : other);
      DrawItem(kItemVibrationOff, v == 1 ? chosen : other);
      break;
    }
    case kOptionRowVolumes:
      DrawItem(kItemMusicLabel, c->field_cursor == 0 ? selected : other);
      if (!flash_off)
        for (int32_t i = 0; i < kVolumeSegments; ++i)
          DrawItem(kItemMusicBar + i, i < myCF_Options.bgm_volume ? selected : other);
      DrawItem(kItemEffectLabel, c->field_cursor == 1 ? selected : other);
      if (!flash_off)
        for (int32_t i = 0; i < kVolumeSegments; ++i)
          DrawItem(kItemEffectBar + i, i < myCF_Options.se_volume ? selected : other);
      break;
    case kOptionRowCard:
      DrawItem(kItemCardSave, c->field_cursor == 0 ? selected : other);
      DrawItem(kItemCardLoad, c->field_cursor == 1 ? selected : other);
      break;
    default:
      break;
  }
}

}  // namespace

myCF_OptionContext* myCF_Option_Context() { return context; }

void myCF_Option_Init() {
  if (!context)
    context = static_cast<myCF_OptionContext*>(myMemAlloc(kTag, __LINE__, sizeof(*context)));
  if (!context) return;
  *context = myCF_OptionContext{};
  context->row_cursor = kOptionRowVibration;
  myMemcard_Begin();
}

void myCF_Option_Exit() {
  if (context) {
    myMemFree(kTag, __LINE__, context);
    context = nullptr;
  }
  myMemcard_End();
}

int32_t myCF_Option_Update(int32_t) {
  myCF_OptionContext* c = context;
  if (!c) return -1;
  Blink(c);
  if (c->entry_countdown > 0) {
    --c->entry_countdown;
    return -1;
  }
  if (c->card_active) {
    myMemcard_Step();
    if (!myMemcard_IsDone()) return -1;
    c->confirm_wait = 0;
    c->card_active = 0;
    myMemcard_Close();
    return -1;
  }
  if (c->confirm_wait > 0) {
    --c->confirm_wait;
    return -1;
  }
  if (c->confirm_wait == 0) {
    if (myCF_Options.wheel_edit == 1) {
      c->row_cursor = kOptionRowVibration;
      myCF_Options.wheel_edit = 0;
    }
    c->confirm_wait = -1;
  }
  if (Input_IsVibrating(0) == 1) return -1;
  InputState in{};
  myCF_Pad_Read(&in);
  if (c->mode == 0) {
    bool edit = false;
    if (UpdateRowList(c, in, &edit) == 0) return 0;
    if (!edit) return -1;
    // The edit starts in this same frame, with every button bit cleared.
    in.held = in.pressed = in.repeat = 0;
  }
  return UpdateEdit(c, in);
}

int32_t myCF_Option_Draw() {
  const myCF_OptionContext* c = context;
  if (!c) return 1;
  // The focused part: the row labels in the row list, the values while editing.
  const bool labels_focused = c->mode == 0;
  const uint8_t* label_selected = labels_focused ? kBright : kDimBright;
  const uint8_t* label_other = labels_focused ? kNormal : kDim;
  const uint8_t* value_selected = labels_focused ? kDimBright : kBright;
  const uint8_t* value_other = labels_focused ? kDim : kNormal;
  const bool label_flash_off = c->blink_phase == 0 && c->entry_countdown > 0;
  const bool value_flash_off = c->blink_phase == 0 && c->confirm_wait > 0;

  myCF_Manager_SetOverlay(0);
  Layout_DrawItem(kItemBackdrop, 0, &LayoutFullRect, kFrontNeutral, 0.0f, 0.0f, 1.25f, 0.875f);
  myCF_Manager_SetOverlay(0);
  myCF_Sprite_DrawTitlePlate();
  for (int32_t row = kOptionRowVibration; row <= kOptionRowExit; ++row) {
    const uint8_t* colour = label_other;
    if (row == c->row_cursor) colour = label_flash_off ? label_other : label_selected;
    DrawItem(kItemRowLabel + row - kOptionRowVibration, colour);
  }
  DrawItem(kRows[c->row_cursor].caption, kFrontNeutral);
  myCF_Sprite_DrawOptionHelp(c->row_cursor, kFrontNeutral);
  DrawValues(c, value_selected, value_other, value_flash_off);
  if (c->card_active)
    myMemcard_Draw();
  else
    myCF_Sprite_DrawButtonGuide(1, kFrontNeutral);
  return 1;
}
