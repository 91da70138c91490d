/*
 * Runs one scene at a time from a table of callbacks. A request stores the next scene and the
 * top-level mode it needs; the switch then leaves the old scene and either enters the new one
 * directly or asks the mode controller for another mode, whose start-up enters it. Entering loads
 * the pack set, then the overlay lists, then the context with textures and music, and calls the
 * scene's init last. Each update advances the fade, runs the scene and turns its result into the
 * next request. All of this shares the single myCF_Manager state, and the play mode decides which
 * textures and which race scene are used.
 */
#include "racer/frontend/myCF_Manager.h"

#include <cstring>

#include "platform/core/machine.h"
#include "racer/core/modectrl.h"
#include "racer/core/padctrl.h"
#include "racer/core/settings.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/task.h"
#include "racer/frontend/mCF_PackLoad.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_RaceLayer.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_pkt.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_texmgr.h"

#define MYCF_ROW(name) name##_Init, name##_Draw, name##_Exit, name##_Update

// Indexed directly by scene id, so the row order must match the kScene constants. The columns
// after the callbacks are music, group, pack set and texture set. Row 9 has no callbacks: its
// scene gets no context, and update and draw do nothing for it.
myCF_SceneRow myCF_SceneTable[kSceneCount] = {
    {MYCF_ROW(myCF_TitleDemo), -1, kGroupRace, kPackSetTitle, 1},
    {MYCF_ROW(myCF_Race), -1, kGroupRace, kPackSetRaceLayer, 1},
    {MYCF_ROW(myCF_VS_Race), -1, kGroupRace, kPackSetRaceLayer, 1},
    {MYCF_ROW(myCF_Ranking), -1, kGroupRace, kPackSetRanking, 1},
    {MYCF_ROW(myCF_CourseSelect), 0, kGroupMenu, kPackSetMenu, 5},
    {MYCF_ROW(myCF_Option), 22, kGroupMenu, kPackSetMenu, 5},
    {MYCF_ROW(myCF_ModeSelect), 23, kGroupMenu, kPackSetMenu, 5},
    {MYCF_ROW(myCF_CardBoot), -1, kGroupMenu, kPackSetCard, 6},
    {MYCF_ROW(myCF_CardTest), -1, kGroupMenu, kPackSetCard, 6},
    {nullptr, nullptr, nullptr, nullptr, -1, kGroupMovie, kPackSetNone, 5},
    {myCF_Progress_RecordsInit, myCF_Progress_RecordsDraw, myCF_Progress_RecordsExit,
     myCF_Progress_RecordsUpdate, 25, kGroupMenu, kPackSetMenu, 5},
    {myCF_Progress_StageInit, myCF_Progress_StageDraw, myCF_Progress_StageExit,
     myCF_Progress_StageUpdate, -1, kGroupMenu, kPackSetCard, 6},
    {MYCF_ROW(myCF_CarSelect), 24, kGroupMenu, kPackSetMenu, 5},
    {MYCF_ROW(myCF_InputName), 18, kGroupMenu, kPackSetMenu, 5},
    {MYCF_ROW(myCF_NameEntry), 18, kGroupMenu, kPackSetMenu, 5},
    {MYCF_ROW(myCF_SetUp), kSceneMusicKeep, kGroupMenu, kPackSetMenu, kTextureSetSetUp},
};

#undef MYCF_ROW

const char* const kSceneTextureDir = "cdrom0:\\ZEPT\\DATA\\SYUHEN\\";

#define RACE5 "race.tm2", "race.tm2", "race.tm2", "race.tm2", "race.tm2"

// The slots in use must be contiguous, because loading stops at the first null. Set 2, for
// example, has three runs of five and two more names, so 17 textures are loaded; sets 0 and 6 load
// none. A repeated name keeps its own slot number, which the scenes draw by.
const char* const myCF_TextureSets[kTextureSets][kTextureSlots] = {
    {},
    {"OP1_J.TM2", "op2_j.TM2", "race.tm2", "OP4_J.TM2", "OP5.TM2", "OP7.tm2", "OP7.tm2", "OP7.TM2",
     "op9.tm2"},
    {RACE5, RACE5, RACE5, "rank_1.tm2", "rank_2.tm2"},
    {"OP1_J.TM2", "OP5.tm2", "OP5.tm2", "OP5.tm2", "OP5.TM2", "OP7.tm2", "OP7.tm2", "OP7.TM2",
     "op9.tm2", RACE5, "race.tm2", "rank_1.tm2", "rank_2.tm2"},
    {"op2_j.tm2", "op2_j.TM2", RACE5, RACE5, "race.tm2", "race.tm2", "race.tm2", "rank_1.tm2",
     "rank_2.tm2"},
    {"OP1_J.TM2", "op2_j.TM2", "OP3_J.TM2", "OP4_J.TM2", "OP5.TM2", "cong.tm2", "OP6.TM2",
     "OP7.TM2", "op9.tm2", "OP10.TM2", "mode_b.tm2", "race.tm2", "op_b.tm2", "car_sb.tm2",
     "race.tm2", "race.tm2", "race.tm2", "race.tm2", "opmes.tm2", "re_b.tm2", "pad.tm2"},
    {},
};

#undef RACE5

constexpr myCF_ManagerState kManagerAtStart = {-1, -1, -1, -1, -1, 0.0f, nullptr, {nullptr, nullptr}, {0, 0}, 0};
myCF_ManagerState myCF_Manager = kManagerAtStart;

namespace {

// A new boot has no scene, context or overlay lists (they lived in the memory the boot cleared).
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { myCF_Manager = kManagerAtStart; });

constexpr const char* kTag = "myCF_Manager";

// Runs the sound service once a vertical blank until the stream is idle (or no longer idle),
// giving up after 600 frames.
void WaitMusic(int32_t idle) {
  // The value is compared for equality, so music_idle must give exactly 0 or 1. The sound service
  // is run inside the loop because the caller is held here until the stream changes state or the
  // limit is reached.
  for (int frame = 0; frame < kSceneMusicWaitFrames && myCF_ManagerLinks.music_idle() != idle; ++frame) {
    myCF_ManagerLinks.sound_service();
    myCF_ManagerLinks.wait_vblank();
  }
}

// ---- Table look-ups ----------------------------------------------------------------------------

const myCF_SceneRow* RowOf(myCF_SceneId scene) {
  if (scene < 0 || scene >= kSceneCount) return nullptr;
  return &myCF_SceneTable[scene];
}

// Both special values must be filtered out before a number is passed to Bgm_GetTrack.
bool HasMusic(int32_t music) { return music != kSceneMusicNone && music != kSceneMusicKeep; }

// The texture set of a scene under the play mode.
int32_t ResolveTextureSet(myCF_SceneId scene, int32_t mode) {
  const myCF_SceneRow* row = RowOf(scene);
  if (!row) return 0;
  // A row value of 1 does not simply mean set 1: it is replaced by the play mode's set, and set 1
  // is only the fallback. The race scene in single play therefore uses set 2, in two-player play
  // set 4.
  if (row->texture_set == kTextureSetByMode) {
    switch (mode) {
      case kPlaySingle: return 2;
      case kPlayStage: return 3;
      case kPlayTwoPlayer: return 4;
      case kPlayOneCar: return 3;
      default: return 1;
    }
  }
  if (row->texture_set == kTextureSetSetUp) {
    switch (mode) {
      case kPlaySingle:
      case kPlayTwoPlayer:
      case kPlayOneCar: return 5;
      case kPlayStage:
      case kPlayAttract: return 0;
      // This value lies outside the set table, so myCF_Manager_TextureName returns null for every
      // slot and the scene loads no textures.
      default: return kTextureSetSetUp;
    }
  }
  return row->texture_set;
}

// Requests scene n: records it as the next scene with its task row, and starts the switch at
// once unless a menu is showing (its fade performs the switch) or the scene is of the same group.
void Request(myCF_SceneId scene) {
  myCF_Manager.next = scene;
  // Must be set before myCF_Manager_Switch is called, which does nothing while this is -1.
  myCF_Manager.pending_row = int8_t(myCF_Manager_TaskRowOf(scene));
  const myCF_SceneGroup current = myCF_Manager_GetCurrentGroup();
  if (current == kGroupMenu) return;  // the fade performs the switch
  // Within the same non-menu group the request stays pending, and the next myCF_Manager_FadeStep
  // carries it out.
  if (current != myCF_Manager_GroupOf(scene)) myCF_Manager_Switch();
}

void SceneTaskUpdate(int) { myCF_Manager_SceneUpdate(); }
void SceneTaskDraw(int) { myCF_Manager_SceneDraw(); }
void MapObjTaskUpdate(int slot) { myCF_ModelLayerLinks.map_obj_update_all(slot); }

}  // namespace

myCF_ManagerLinkTable myCF_ManagerLinks;

// List 1 exists for every valid scene, with more room for the ranking and records scenes. List 2
// exists only for scenes 0 to 2, and an id out of range gives 0, so no list is created.
int32_t myCF_Manager_OverlaySize(myCF_SceneId scene, int list) {
  if (scene < 0 || scene >= kSceneCount) return 0;
  if (list == 1) return scene == kSceneRanking || scene == kSceneRecords ? 3000 : 1600;
  if (list == 2) return scene <= kSceneVsRace ? 1600 : 0;
  return 0;
}

// ---- Front-end task ----------------------------------------------------------------------------

void myCF_Manager_TaskInit() {
  myCF_ManagerLinks.load_se_set();
  RhmScreen_Setup(640, 448, 1, 0x31, 0x10);
  const uint8_t black[4] = {0, 0, 0, 0x80};
  RhmScreen_SetClearColor(black);
  // Waits for an odd field before the first frames are shown, with the music limit of 600 blanks
  // reused as the cap so that start-up cannot hang here.
  for (int i = 0; i < kSceneMusicWaitFrames && myCF_ManagerLinks.wait_vblank() != 1; ++i) {
  }
  // Several cleared frames are flipped through so that no old picture shows while the first scene
  // loads. The flip happens even when a frame could not be begun.
  for (int i = 0; i < 5; ++i) {
    if (RhmFrame_Begin() == 0) {
      RhmScreen_Clear(black, 0xFFFFFF, 3);
      RhmFrame_End();
    }
    RhmFrame_Flip(1);
  }
  RhmFrame_Sync();
  PadCtrl_StickDpadOn();
  myCF_Manager_InitCurrent();
}

void myCF_Manager_TaskUpdate() { myCF_Manager_SceneUpdate(); }

// Opens and closes the frame itself, unlike SceneTaskDraw, which only calls the scene drawing from
// inside the race task.
void myCF_Manager_TaskDraw() {
  if (RhmFrame_Begin() == 0) {
    myCF_Manager_SceneDraw();
    RhmFrame_End();
  }
  RhmFrame_Flip(1);
}

// Undoes the start-up: the drawn frame must be finished before the scene's textures and lists go,
// and the stick setting is switched back last.
void myCF_Manager_TaskExit() {
  RhmFrame_Sync();
  myCF_Manager_ExitCurrent();
  PadCtrl_StickDpadOff();
}

// ---- Requests and queries ----------------------------------------------------------------------

void myCF_Manager_ChangeScene(myCF_SceneId scene) { Request(scene); }
myCF_SceneId myCF_Manager_GetScene() { return myCF_Manager.current; }
myCF_SceneId myCF_Manager_GetPrevScene() { return myCF_Manager.previous; }
myCF_SceneId myCF_Manager_GetNextScene() { return myCF_Manager.next; }
myCF_SceneId myCF_Manager_GetReturnScene() { return myCF_Manager.return_scene; }
int32_t myCF_Manager_IsSwitchPending() { return myCF_Manager.pending_row != -1; }

myCF_SceneGroup myCF_Manager_GroupOf(myCF_SceneId scene) {
  const myCF_SceneRow* row = RowOf(scene);
  return row ? row->group : kGroupNone;
}
myCF_SceneGroup myCF_Manager_GetCurrentGroup() { return myCF_Manager_GroupOf(myCF_Manager.current); }
myCF_SceneGroup myCF_Manager_GetNextGroup() { return myCF_Manager_GroupOf(myCF_Manager.next); }

// An id without a row has group kGroupNone and falls to the front-end mode, as the menus do.
int32_t myCF_Manager_TaskRowOf(myCF_SceneId scene) {
  switch (myCF_Manager_GroupOf(scene)) {
    case kGroupRace: return kModeRace;
    case kGroupMovie: return kModeMovie;
    default: return kModeFrontEnd;
  }
}

myCF_PackSet myCF_Manager_PackSetOf(myCF_SceneId scene) {
  const myCF_SceneRow* row = RowOf(scene);
  return row ? row->pack_set : kPackSetNone;
}

int32_t myCF_Manager_MusicOf(myCF_SceneId scene) {
  const myCF_SceneRow* row = RowOf(scene);
  return row ? row->music : kSceneMusicNone;
}

// The play mode is read anew at each call, so the answer can change while a scene is running. The
// context keeps the textures that were chosen when it was created.
int32_t myCF_Manager_TextureSetIndex() {
  return ResolveTextureSet(myCF_Manager.current, Settings_GetPlayMode());
}

const char* myCF_Manager_TextureName(int32_t slot) {
  const int32_t set = myCF_Manager_TextureSetIndex();
  if (set < 0 || set >= kTextureSets || slot < 0 || slot >= kTextureSlots) return nullptr;
  return myCF_TextureSets[set][slot];
}

myCF_SceneContext* myCF_Manager_GetContext() { return myCF_Manager.context; }

// Touches only the ids and the pending mode. Context, overlay lists and fade stay as they are, so
// a running scene has to be left through myCF_Manager_ExitCurrent.
void myCF_Manager_ResetState() {
  myCF_Manager.previous = myCF_Manager.current = myCF_Manager.next = myCF_Manager.return_scene = -1;
  myCF_Manager.pending_row = -1;
}

myCF_SceneId myCF_Manager_SelectRaceLayer(int32_t play_mode) {
  switch (play_mode) {
    case kPlaySingle:
    case kPlayStage:
    case kPlayOneCar: return kSceneRace;
    case kPlayTwoPlayer: return kSceneVsRace;
    case kPlayAttract: return kSceneTitleDemo;
    default: return kSceneNone;
  }
}

// ---- Scene machine -----------------------------------------------------------------------------

int32_t myCF_Manager_FadeStep() {
  // Scenes outside the menu group do not fade: a pending switch is carried out at once, and with
  // nothing pending the call to myCF_Manager_Switch has no effect. The 0 returned lets the update
  // go on with whatever context exists then.
  if (myCF_Manager_GetCurrentGroup() != kGroupMenu) {
    myCF_Manager.fade = 0.0f;
    myCF_Manager_Switch();
    return 0;
  }
  if (myCF_Manager.pending_row != -1) {
    // A step of 1/16 is exact in floating point, so from 0 the value reaches exactly 1.0 on the
    // 16th update and the switch happens there. A request made during a fade-in continues from the
    // present value.
    myCF_Manager.fade += 0.0625f;
    if (myCF_Manager.fade < 1.0f) return 0;
    myCF_Manager.fade = 1.0f;
    // Returns 1 after the switch, which makes myCF_Manager_SceneUpdate end for this frame.
    return myCF_Manager_Switch();
  }
  if (myCF_Manager.fade > 0.0f) {
    myCF_Manager.fade -= 0.0625f;
    if (myCF_Manager.fade < 0.0f) myCF_Manager.fade = 0.0f;
  }
  return 0;
}

int32_t myCF_Manager_Switch() {
  if (myCF_Manager.pending_row == -1) return 0;
  myCF_ManagerLinks.flush_sound();
  const myCF_SceneId current = myCF_Manager.current;
  const myCF_SceneId next = myCF_Manager.next;
  // Music goes on if the next scene asks to keep it. A current scene marked keep still counts as
  // having music, so going from car select to set-up leaves the track playing, and going from
  // set-up to a race stops it.
  if (RowOf(current) && myCF_Manager_MusicOf(current) != kSceneMusicNone &&
      myCF_Manager_MusicOf(next) != kSceneMusicKeep && !myCF_ManagerLinks.music_idle()) {
    myCF_ManagerLinks.stop_sound();
    // The stop is only queued, so it has to be sent before waiting for the stream to fall idle.
    // Entering a scene starts its track only on an idle stream.
    myCF_ManagerLinks.flush_sound();
    WaitMusic(1);
  }
  const bool menu_to_menu =
      myCF_Manager_GroupOf(current) == kGroupMenu && myCF_Manager_GroupOf(next) == kGroupMenu;
  // Ranking belongs to the race group but is entered directly, without a mode change.
  const bool to_ranking = next == kSceneRanking;
  const myCF_PackSet left = myCF_Manager_PackSetOf(current);
  // Ranking and the scenes of the card pack set, which include the progress scene, never become
  // the return scene; the earlier value is kept.
  if (left != kPackSetRanking && left != kPackSetCard) myCF_Manager.return_scene = current;
  myCF_Manager.previous = current;
  // The id already names the new scene while the old one is being left. That works because
  // myCF_Manager_ExitCurrent calls the exit routine stored in the context, not the one in the
  // table row.
  myCF_Manager.current = next;
  myCF_Manager_ExitCurrent();
  if (menu_to_menu || to_ranking) {
    myCF_Manager_InitCurrent();
  } else {
    // Only the request is made here. The new scene is entered when the other mode starts and calls
    // myCF_Manager_InitCurrent.
    ModeCtrl_Request(myCF_Manager.pending_row);
  }
  myCF_Manager.pending_row = -1;
  return 1;
}

// Can be called with no context, and again after a scene was left: the overlays, pack set and pad
// block are still reset.
void myCF_Manager_ExitCurrent() {
  myCF_SceneContext* context = myCF_Manager.context;
  if (context) {
    // The scene's own exit runs first, while its context and textures still exist.
    if (context->exit) context->exit();
    if (context->textures) {
      // Slots whose load left them null are skipped by myTM2Free.
      for (int32_t i = 0; i < context->texture_count; ++i) myTM2Free(&context->textures[i]);
      myMemFree(kTag, __LINE__, context->textures);
    }
    myMemFree(kTag, __LINE__, context);
    myCF_Manager.context = nullptr;
  }
  myCF_Manager_FreeOverlays();
  mCF_PackLoad_ReleaseSet();
  myCF_Pad_SetBlock(0);
}

void myCF_Manager_InitCurrent() {
  const myCF_SceneGroup group = myCF_Manager_GetCurrentGroup();
  // The race-side scene is chosen afresh from the play mode, whatever was requested: kSceneRace
  // becomes kSceneVsRace in two-player play. A play mode without a race layer gives -1, and then
  // no context is made. Ranking is exempt and stays as requested.
  if ((group == kGroupRace || group == kGroupNone) && myCF_Manager.current != kSceneRanking) {
    myCF_Manager.current = myCF_Manager_SelectRaceLayer(Settings_GetPlayMode());
  }
  // The pack set comes first because texture loads search the current pack. The overlay lists
  // follow, so they exist by the time the scene's init runs.
  mCF_PackLoad_LoadSet();
  myCF_Manager_CreateOverlays();
  myCF_Manager_CreateContext();
}

myCF_SceneContext* myCF_Manager_CreateContext() {
  const myCF_SceneRow* row = RowOf(myCF_Manager.current);
  if (!row || !row->init) return nullptr;
  auto* context = static_cast<myCF_SceneContext*>(myMemAlloc(kTag, __LINE__, sizeof(myCF_SceneContext)));
  if (!context) return nullptr;
  // Zeroing gives a texture count of 0 and a null array, which is what the loop below and the exit
  // path rely on if the array cannot be allocated.
  std::memset(static_cast<void*>(context), 0, sizeof(*context));
  context->group = row->group;
  context->draw = row->draw;
  context->exit = row->exit;
  context->update = row->update;
  // Slot 0 is a real texture, so the zero from the clearing cannot stand for none.
  context->bound_slot = -1;
  const int32_t filter = row->group == kGroupRace ? 0 : 1;
  // Must precede the loads, since myTM2Load falls back to a file in this directory.
  RhmTexMgr_SetDir(kSceneTextureDir);
  int32_t count = 0;
  while (count < kTextureSlots && myCF_Manager_TextureName(count)) ++count;
  if (count > 0) {
    context->textures = static_cast<RhmTexture**>(myMemAlloc(kTag, __LINE__, sizeof(RhmTexture*) * size_t(count)));
    if (context->textures) {
      std::memset(static_cast<void*>(context->textures), 0, sizeof(RhmTexture*) * size_t(count));
      context->texture_count = count;
    }
  }
  for (int32_t i = 0; i < context->texture_count; ++i) {
    myTM2Load(&context->textures[i], myCF_Manager_TextureName(i), 0, 0);
    // Replaces the filter 1 that myTM2Load has just set, so race-group scenes end up with 0.
    if (context->textures[i]) RhmTex_SetFilter(context->textures[i], filter);
  }
  // Published before init, so the scene's routine can already reach its textures through the
  // manager.
  myCF_Manager.context = context;
  if (HasMusic(row->music) && myCF_ManagerLinks.music_idle()) {
    context->music_track = Bgm_GetTrack(row->music);
    myCF_ManagerLinks.play_music(context->music_track);
    WaitMusic(0);
  }
  row->init();
  // Menu scenes start fully black and are faded in by the following updates; race scenes are
  // visible at once.
  myCF_Manager.fade = row->group == kGroupRace ? 0.0f : 1.0f;
  return context;
}

int32_t myCF_Manager_SceneUpdate() {
  if (myCF_Manager_FadeStep() != 0) return 1;
  // Read only after the fade step, which can replace or free the context in a non-menu group.
  myCF_SceneContext* context = myCF_Manager.context;
  if (!context || !context->update) return 1;
  const int32_t music = myCF_Manager_MusicOf(myCF_Manager.current);
  if (HasMusic(music) && myCF_ManagerLinks.music_idle()) {
    context->music_track = Bgm_GetTrack(music);
    // A play-once track has ended: it is started again; looping tracks go on by themselves.
    if (context->music_track[kBgmTrackBytes - 1] != 0) {
      myCF_ManagerLinks.play_music(context->music_track);
      WaitMusic(0);
    }
  }
  // Set during fades in both directions, so the pad block and the scene's update get the same flag
  // until the fade has fully reached 0.
  const int32_t fade_active = myCF_Manager.fade != 0.0f ? 1 : 0;
  myCF_Pad_SetBlock(fade_active);
  const int32_t result = context->update(fade_active);
  // The result is narrowed to a signed byte before it is mapped. Mapping can switch scenes and
  // free the context, so the context must not be used after this call.
  return myCF_Manager_MapResult(int8_t(result));
}

int32_t myCF_Manager_SceneDraw() {
  myCF_SceneContext* context = myCF_Manager.context;
  if (!context || !context->draw) return 1;
  // Sets the test and blend states anew, so a scene does not inherit what was drawn before it.
  RhmState_SetTest(1, 0, 0, 1, 0, 0, 1);
  RhmState_SetBlend(0);
  const int32_t value = context->draw();
  myCF_EndSceneDraw();
  // Drawn last so that it covers the whole scene. Alpha follows the fade, for example 0.5 gives
  // 127, and the rectangle reaches past all edges of the 640 by 448 screen.
  if (myCF_Manager.fade != 0.0f) {
    const uint8_t colour[4] = {0, 0, 0, uint8_t(255.0f * myCF_Manager.fade)};
    RhmDraw_RectDouble(colour, -20.0f, -20.0f, 680.0f, 488.0f);
  }
  return value;
}

// Returns 1 when the scene stays and 0 once a result was handled, even if that result leads
// nowhere.
int32_t myCF_Manager_MapResult(int8_t result) {
  if (result == kSceneStay) return 1;
  const int32_t mode = Settings_GetPlayMode();
  myCF_SceneId next = kSceneNone;
  switch (myCF_Manager.current) {
    case kSceneCourseSelect:
      if (result == 0) next = kSceneSetUp;
      else if (result == 1) next = kSceneModeSelect;
      break;
    case kSceneOption:
    case kSceneCardTest:
    case kSceneMovie:
    case kSceneRecords:
      next = kSceneModeSelect;
      break;
    case kSceneModeSelect: {
      // Result: {next scene, play mode}.
      static const int8_t kModeSelect[7][2] = {{kSceneCourseSelect, kPlaySingle}, {kSceneProgress, kPlayStage},
                                               {kSceneCarSelect, kPlayTwoPlayer}, {kSceneRecords, kPlayRecordViewer},
                                               {kSceneCarSelect, kPlayOneCar},    {kSceneOption, kPlayOptions},
                                               {kSceneTitleDemo, kPlayAttract}};
      // The range test guards the table index. The play mode is stored before the request because
      // the following scenes resolve their textures and race layer from it: result 2 gives car
      // select in two-player play.
      if (result >= 0 && result < 7) {
        next = kModeSelect[result][0];
        Settings_SetPlayMode(kModeSelect[result][1]);
      }
      break;
    }
    case kSceneCardBoot:
      next = kSceneTitleDemo;
      break;
    case kSceneProgress:
      switch (result) {
        case 0: next = kSceneSetUp; break;
        case 1: next = kSceneCarSelect; break;
        case 2: next = kSceneInputName; break;
        case 3: next = kSceneMovie; break;
        default: next = kSceneModeSelect; break;
      }
      break;
    case kSceneCarSelect:
      if (result == 0) {
        // In stage play the car choice leads back to the progress scene, which is told that its
        // step is done; the other modes go straight to set-up.
        if (mode == kPlayStage) {
          next = kSceneProgress;
          myCF_Progress_MarkHandled();
        } else {
          next = kSceneSetUp;
        }
      } else if (result == 1) {
        next = kSceneModeSelect;
      }
      break;
    case kSceneInputName:
      if (result == 0) {
        next = kSceneProgress;
        myCF_Progress_MarkHandled();
      } else if (result == 1) {
        next = kSceneModeSelect;
      }
      break;
    case kSceneNameEntry:
      next = kSceneModeSelect;
      Settings_SetPlayMode(kPlayAttract);
      break;
    case kSceneSetUp:
      if (result == 0) {
        next = myCF_Manager_SelectRaceLayer(mode);
      } else if (result == 1) {
        // Steps back to the screen before set-up: course select for single play, car select for
        // two-player and one-car play, mode select for the rest.
        next = mode == kPlaySingle ? kSceneCourseSelect
               : (mode == kPlayTwoPlayer || mode == kPlayOneCar) ? kSceneCarSelect
                                                                 : kSceneModeSelect;
      }
      break;
    // Race-side scenes end up here, so their results request nothing; they move on through
    // myCF_Manager_ChangeScene.
    default:
      break;
  }
  if (next == kSceneNone) return 0;
  Request(next);
  return 0;
}

// ---- Overlay packet lists ----------------------------------------------------------------------

void myCF_Manager_SetOverlay(uint8_t n) { myCF_Manager.overlay_choice = n; }
uint8_t myCF_Manager_GetOverlay() { return myCF_Manager.overlay_choice; }

// Null both for choice 0 and for a list the scene does not have, so callers must test it. Choice 2
// in a menu scene gives null.
RhmPktList* myCF_Manager_ActiveOverlayList() {
  const uint8_t n = myCF_Manager.overlay_choice;
  if (n != 1 && n != 2) return nullptr;
  return myCF_Manager.overlay[n - 1];
}

void myCF_Manager_OverlayTexture(RhmTexture* texture) {
  RhmPktList* list = myCF_Manager_ActiveOverlayList();
  if (list) RhmPkt_SetTexture(list, texture);
}

void myCF_Manager_OverlaySlotTexture(int32_t slot) {
  const myCF_SceneContext* context = myCF_Manager.context;
  if (!context || slot < 0 || slot >= context->texture_count) return;
  myCF_Manager_OverlayTexture(context->textures[slot]);
}

void myCF_Manager_SetOverlayFlush(uint8_t n, int32_t flag) {
  if (n == 1 || n == 2) myCF_Manager.overlay_flush[n - 1] = flag;
}

// List 1 is handled before list 2. A list whose flag is 0 is emptied without being sent, so its
// packets do not carry over into the next frame.
void myCF_Manager_FlushOverlays() {
  for (int i = 0; i < 2; ++i) {
    RhmPktList* list = myCF_Manager.overlay[i];
    if (!list) continue;
    if (myCF_Manager.overlay_flush[i]) {
      RhmPkt_Flush(list, i == 0 ? 1 : 0);
    } else {
      RhmPkt_Reset(list);
    }
  }
}

void myCF_Manager_CreateOverlays() {
  // Frees the old lists first, since creating over the pointers would lose them. It also leaves
  // null where the size below is 0.
  myCF_Manager_FreeOverlays();
  for (int i = 0; i < 2; ++i) {
    const int32_t size = myCF_Manager_OverlaySize(myCF_Manager.current, i + 1);
    if (size > 0) RhmPkt_Create(&myCF_Manager.overlay[i], size);
  }
  // Each entered scene starts with drawing into list 1 and with both lists flushed.
  myCF_Manager.overlay_choice = 1;
  myCF_Manager.overlay_flush[0] = myCF_Manager.overlay_flush[1] = 1;
}

void myCF_Manager_FreeOverlays() {
  // The lists may still be in use by the frame being drawn, so it must finish before they are
  // freed.
  RhmFrame_Sync();
  // Taken by reference so that the null is written into the state itself and a second call finds
  // nothing to free.
  for (RhmPktList*& list : myCF_Manager.overlay) {
    if (list) RhmPkt_Free(list);
    list = nullptr;
  }
}

// ---- Race task hooks ---------------------------------------------------------------------------

int32_t myCF_Manager_AddSceneTask() {
  // The scene is entered before its task exists, so the first update already finds a context.
  myCF_Manager_InitCurrent();
  const TaskRecord record = {0, SceneTaskUpdate, SceneTaskDraw, 0};
  return Task_Add(&record);
}

void myCF_Manager_AddMapObjTask() {
  // Has no draw callback: map objects are drawn through myCF_Manager_DrawMapObj, section by
  // section.
  const TaskRecord record = {0, MapObjTaskUpdate, nullptr, 0};
  Task_Add(&record);
}

void myCF_Manager_ExitScene() { myCF_Manager_ExitCurrent(); }

// Restarts the race layer without reloading textures or packs. Rebuilding the lists drops their
// packets and resets the list choice and flush flags; every mode except two-player restarts the
// single race scene.
void myCF_Manager_ResetRaceLayer() {
  myCF_Manager_FreeOverlays();
  myCF_Manager_CreateOverlays();
  if (Settings_GetPlayMode() == kPlayTwoPlayer) {
    myCF_VS_Race_Restart();
  } else {
    myCF_Race_Restart();
  }
}

int32_t myCF_Manager_LoadMapObj(int32_t a, int32_t b, uint32_t multiply, uint32_t subtract) {
  myCF_ModelLayerLinks.map_obj_load_all(a, b, multiply, subtract);
  return 0;
}

void myCF_Manager_DrawMapObj(int32_t section, int32_t section_count, int32_t reverse, int32_t view) {
  myCF_ModelLayerLinks.map_obj_draw_all(section, section_count, reverse, view);
}

void myCF_Manager_ReleaseMapObj() { myCF_ModelLayerLinks.map_obj_release_all(); }
