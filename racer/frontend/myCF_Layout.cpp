// Layout look-ups and the drawing over them.
#include "racer/frontend/myCF_Layout.h"

#include <algorithm>

#include "racer/frontend/myCF_Manager.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_pkt.h"
#include "racer/qdx/rhm/rhm_tex.h"

// The last two numbers are the right and bottom edges as fractions of the sprite, not a size; this
// one takes the whole sprite.
const LayoutRect LayoutFullRect = {0.0f, 0.0f, 1.0f, 1.0f};

namespace {

// Looked up by the current scene on each call, so one item number means different rows in
// different scenes.
LayoutTables Current() { return Layout_TablesOf(myCF_Manager_GetScene()); }

const LayoutSprite* SpriteRow(int32_t sprite) {
  const LayoutTables t = Current();
  if (!t.sprites || sprite < 0 || sprite >= t.sprite_count) return nullptr;
  return &t.sprites[sprite];
}

const LayoutPlacement* PlacementRow(int32_t item) {
  const LayoutTables t = Current();
  if (!t.placements || item < 0 || item >= t.placement_count) return nullptr;
  return &t.placements[item];
}

constexpr LayoutSprite kNoSprite = {0, 0, 0, 0, 0};
constexpr LayoutPlacement kNoPlacement = {0, 0, 0};

}  // namespace

// A shift in pixels of the 640 x 448 screen; Layout_DrawQuad adds it before any halving.
LayoutOffset Layout_OffsetOf(int32_t scene) {
  switch (scene) {
    case 0: return {0.0f, -0.5f};
    case 1: return {0.0f, -4.0f};
    case 2: return {-1.2f, -1.2f};
    case 3: return {0.1f, 0.0f};
    default: return {0.0f, 0.0f};
  }
}

// Fields are 0 sprite, 1 x and 2 y. An item outside the table reads as 0 throughout, which means
// sprite 0 at the top left corner.
int16_t Layout_GetPlacement(int32_t item, int32_t field) {
  const LayoutPlacement* p = PlacementRow(item);
  if (!p) return 0;
  switch (field) {
    case 0: return p->sprite;
    case 1: return p->x;
    case 2: return p->y;
    default: return 0;
  }
}

// Fields are 0 slot, 1 u, 2 v, 3 width and 4 height. A sprite outside the table reads as slot 0
// with no size.
int16_t Layout_GetSprite(int32_t sprite, int32_t field) {
  const LayoutSprite* s = SpriteRow(sprite);
  if (!s) return 0;
  switch (field) {
    case 0: return s->slot;
    case 1: return s->u;
    case 2: return s->v;
    case 3: return s->width;
    case 4: return s->height;
    default: return 0;
  }
}

// Has to run before Layout_DrawQuad, which draws from whatever texture is current.
void Layout_BindPage(int32_t sprite) {
  const int32_t slot = Layout_GetSprite(sprite, 0);
  if (myCF_Manager_GetOverlay() != 0) {
    myCF_Manager_OverlaySlotTexture(slot);
    return;
  }
  myCF_SceneContext* context = myCF_Manager_GetContext();
  // Saves binding the same page again. This holds only while bound_slot names the texture really
  // bound, so code that binds another way must reset it, as myCF_BindTexture does with -1.
  if (!context || slot == context->bound_slot) return;
  context->bound_slot = slot;
  RhmTexture* texture =
      context->textures && slot >= 0 && slot < context->texture_count ? context->textures[slot] : nullptr;
  RhmTex_Bind(texture, 1);
}

// Draws texels at a screen place, with both sizes slightly enlarged and the scene's offset added.
int32_t Layout_DrawQuad(const LayoutRect* screen, const LayoutRect* uv, const uint8_t* colour) {
  if (!screen || !uv || !colour) return 0;
  const RhmTexRect texels{int32_t(uv->x), int32_t(uv->y), int32_t(uv->w) + 1, int32_t(uv->h) + 1};
  const LayoutOffset offset = Layout_OffsetOf(myCF_Manager_GetScene());
  float x = screen->x + offset.dx - 0.2f;
  float y = screen->y + offset.dy;
  const float w = screen->w + 1.0f;
  float h = screen->h + 2.0f;
  if (myCF_Manager_GetCurrentGroup() == kGroupRace) {
    y *= 0.5f;
    h *= 0.5f;
  }
  // Added after the halving, so the shift is 0.75 lines on either field. In a race-side scene with
  // no offset, y 100 and height 32 become 50.75 and 17.
  y += 0.75f;
  if (myCF_Manager_GetOverlay() == 0) return RhmDraw_Sprite(&texels, colour, x, y, w, h);
  RhmPktList* list = myCF_Manager_ActiveOverlayList();
  if (!list) return 0;
  const RhmFix2 position{int32_t(x * 65536.0f), int32_t(y * 65536.0f)};
  return RhmPkt_AddSprite(list, position, int32_t(w), int32_t(h), colour, &texels);
}

int32_t Layout_DrawItem(int32_t item, int32_t k, const LayoutRect* f, const uint8_t* colour,
                        float dx, float dy, float sx, float sy) {
  if (item == -1 || !f) return 0;
  // The frames of an item are consecutive sprite rows, with `k` counted from the one its placement
  // names.
  const int32_t sprite = Layout_GetPlacement(item, 0) + k;
  const float w = Layout_GetSprite(sprite, 3), h = Layout_GetSprite(sprite, 4);
  // For a sprite 64 wide, edges 0.25 and 0.75 take 32 texels from 16 on.
  const LayoutRect uv{Layout_GetSprite(sprite, 1) + w * f->x, Layout_GetSprite(sprite, 2) + h * f->y,
                      w * (f->w - f->x), h * (f->h - f->y)};
  // The cut part keeps its place within the item, here 16 pixels in. The scale changes only the
  // size, so the top left corner stays put.
  const LayoutRect screen{dx + w * f->x + Layout_GetPlacement(item, 1),
                          dy + h * f->y + Layout_GetPlacement(item, 2), uv.w * sx, uv.h * sy};
  Layout_BindPage(sprite);
  return Layout_DrawQuad(&screen, &uv, colour);
}

namespace {

// Not limited to the range between the ends: a `t` above 1 carries places and scales past their
// targets. Only the alpha is clamped, in DrawScaled.
float Lerp(float from, float to, float t) { return from + (to - from) * t; }

// The fading and moving draws once the position before the centre correction is known.
int32_t DrawScaled(int32_t item, int32_t centre, uint32_t colour, float x, float y, float t,
                   float sx0, float sy0, float sx1, float sy1, float a0, float a1) {
  const float a = std::clamp(Lerp(a0, a1, t), 0.0f, 1.0f);
  // The colour is packed with red in the lowest byte and alpha in the highest, so 0x80FFFFFF at a
  // fade of 0.5 gets alpha 64.
  uint8_t bytes[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16),
                      uint8_t(colour >> 24)};
  bytes[3] = uint8_t(float(bytes[3]) * a);
  const int32_t sprite = Layout_GetPlacement(item, 0);
  const float w = Layout_GetSprite(sprite, 3), h = Layout_GetSprite(sprite, 4);
  const float sw = w * Lerp(sx0, sx1, t), sh = h * Lerp(sy0, sy1, t);
  // Half the lost size goes on each side: a width of 100 scaled to 50 moves x by 25, so the middle
  // stays still.
  if (centre) {
    x += (w - sw) * 0.5f;
    y += (h - sh) * 0.5f;
  }
  const LayoutRect screen{x, y, sw, sh};
  const LayoutRect uv{float(Layout_GetSprite(sprite, 1)), float(Layout_GetSprite(sprite, 2)), w, h};
  Layout_BindPage(sprite);
  return Layout_DrawQuad(&screen, &uv, bytes);
}

}  // namespace

int32_t Layout_DrawItemFading(int32_t item, int32_t centre, uint32_t colour, float t, float sx0,
                              float sy0, float sx1, float sy1, float a0, float a1) {
  if (item == -1) return 0;
  return DrawScaled(item, centre, colour, Layout_GetPlacement(item, 1), Layout_GetPlacement(item, 2),
                    t, sx0, sy0, sx1, sy1, a0, a1);
}

int32_t Layout_DrawItemMoving(int32_t item, int32_t centre, uint32_t colour, float target_x,
                              float target_y, float t, float sx0, float sy0, float sx1, float sy1,
                              float a0, float a1) {
  if (item == -1) return 0;
  const int32_t sprite = Layout_GetPlacement(item, 0);
  const float w = Layout_GetSprite(sprite, 3), h = Layout_GetSprite(sprite, 4);
  const float px = Layout_GetPlacement(item, 1), py = Layout_GetPlacement(item, 2);
  // The target is where the item's middle ends up, cut to a whole pixel. With width 64, target 320
  // and placement 100, the end is 288 and `t` 0.5 gives 194.
  const float x = px + (float(int32_t(target_x - w / 2.0f)) - px) * t;
  const float y = py + (float(int32_t(target_y - h / 2.0f)) - py) * t;
  return DrawScaled(item, centre, colour, x, y, t, sx0, sy0, sx1, sy1, a0, a1);
}

// Leading zeros are left out, but inner ones stay: 307 draws 7, 0 and 3. Digits above the hundreds
// are dropped, so 1234 shows 234. The value must not be negative, or the remainder would pick a
// row before the digit 0.
int32_t Layout_DrawNumber(int32_t value, int32_t hundreds, int32_t tens, int32_t units, float dx,
                          float dy, const uint8_t* colour) {
  int32_t status = Layout_DrawItem(units, value % 10, &LayoutFullRect, colour, dx, dy, 1, 1);
  if (value >= 10) status = Layout_DrawItem(tens, (value / 10) % 10, &LayoutFullRect, colour, dx, dy, 1, 1);
  if (value >= 100) status = Layout_DrawItem(hundreds, (value / 100) % 10, &LayoutFullRect, colour, dx, dy, 1, 1);
  return status;
}

int32_t Layout_DrawPosition(int32_t item, int32_t position, float dx, float dy,
                            const uint8_t* colour) {
  // Positions 1 to 3 use frames 0 to 2; any other, 0 included, uses frame 3.
  const int32_t k = position >= 1 && position <= 3 ? position - 1 : 3;
  return Layout_DrawItem(item, k, &LayoutFullRect, colour, dx, dy, 1, 1);
}

// Cuts rather than rounds: 83456 ms gives 1 minute, 23 seconds and 45 centiseconds.
void Time_Split(TimeParts* out, uint32_t ms) {
  if (!out) return;
  out->minutes = int32_t(ms / 60000);
  out->seconds = int32_t((ms / 1000) % 60);
  out->centiseconds = int32_t((ms / 10) % 100);
}

// Uses eight items in a row from `a`: two minute digits, a mark, two second digits, a mark and two
// centisecond digits.
int32_t Layout_DrawTime(int32_t a, uint32_t ms, const uint8_t* colour, float dx, float dy) {
  TimeParts t;
  Time_Split(&t, ms);
  // Only the minutes are capped, to fit two digits; the seconds and centiseconds still come from
  // the full time.
  const int32_t m = std::min(t.minutes, 99);
  const auto item = [&](int32_t i, int32_t k) {
    return Layout_DrawItem(a + i, k, &LayoutFullRect, colour, dx, dy, 1, 1);
  };
  item(1, m % 10);
  // Only the tens of minutes are left out when zero, so 5 seconds shows as 0, 05 and 00.
  if (m >= 10) item(0, m / 10);
  item(2, kLayoutMinuteMark);
  item(4, t.seconds % 10);
  item(3, t.seconds / 10);
  item(5, kLayoutSecondMark);
  item(7, t.centiseconds % 10);
  return item(6, t.centiseconds / 10);
}
