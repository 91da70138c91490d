// The scene manager: the racer's menus, its in-race 2D layers, the title screen and the
// hand-over to the ending movie are scenes of one table of sixteen rows. The manager keeps the
// previous, current, next and return scene, switches with a 16-frame fade to black between menu
// scenes, starts and stops the scene music, has the pack sets loaded and released, loads each
// scene's texture set into a per-scene context, gives each scene up to two overlay packet lists
// for its sprites, and maps the result of a scene's update to the next scene.
//
// Menu scenes (group 0) run in the front-end task (top-level mode 1); race-side scenes (group 1)
// run as the last process of the race task (mode 0); scene 9 is the ending movie (mode 2). A
// switch across groups asks the mode manager for the other mode, whose enter routine enters the
// new scene.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

struct RhmTexture;
struct RhmPktList;

// Scene ids (signed bytes; -1 none).
using myCF_SceneId = int8_t;
constexpr myCF_SceneId kSceneNone = -1;
constexpr myCF_SceneId kSceneTitleDemo = 0;
constexpr myCF_SceneId kSceneRace = 1;
constexpr myCF_SceneId kSceneVsRace = 2;
constexpr myCF_SceneId kSceneRanking = 3;
constexpr myCF_SceneId kSceneCourseSelect = 4;
constexpr myCF_SceneId kSceneOption = 5;
constexpr myCF_SceneId kSceneModeSelect = 6;
constexpr myCF_SceneId kSceneCardBoot = 7;
constexpr myCF_SceneId kSceneCardTest = 8;
constexpr myCF_SceneId kSceneMovie = 9;
constexpr myCF_SceneId kSceneRecords = 10;
constexpr myCF_SceneId kSceneProgress = 11;
constexpr myCF_SceneId kSceneCarSelect = 12;
constexpr myCF_SceneId kSceneInputName = 13;
constexpr myCF_SceneId kSceneNameEntry = 14;
constexpr myCF_SceneId kSceneSetUp = 15;
constexpr int kSceneCount = 16;

// Scene groups.
using myCF_SceneGroup = uint8_t;
constexpr myCF_SceneGroup kGroupMenu = 0;
constexpr myCF_SceneGroup kGroupRace = 1;
constexpr myCF_SceneGroup kGroupMovie = 2;
constexpr myCF_SceneGroup kGroupNone = 3;  // asked of a scene that is not there

// Pack sets.
using myCF_PackSet = int8_t;
constexpr myCF_PackSet kPackSetNone = -1;
constexpr myCF_PackSet kPackSetTitle = 0;
constexpr myCF_PackSet kPackSetRaceLayer = 1;
constexpr myCF_PackSet kPackSetMenu = 2;
constexpr myCF_PackSet kPackSetRanking = 3;
constexpr myCF_PackSet kPackSetCard = 4;

// Scene music values besides track numbers.
constexpr int32_t kSceneMusicNone = -1;
constexpr int32_t kSceneMusicKeep = 99999;

// Texture sets: 7 rows of 30 slots; the row values 1 and 999 are resolved by the play mode.
constexpr int kTextureSets = 7;
constexpr int kTextureSlots = 30;
constexpr int32_t kTextureSetByMode = 1;
constexpr int32_t kTextureSetSetUp = 999;
extern const char* const myCF_TextureSets[kTextureSets][kTextureSlots];
extern const char* const kSceneTextureDir;  // "cdrom0:\ZEPT\DATA\SYUHEN\"

// Results of a scene's update.
constexpr int8_t kSceneStay = -1;

struct myCF_SceneRow {
  void (*init)();
  int32_t (*draw)();
  void (*exit)();
  int32_t (*update)(int32_t fade_active);  // result code; -1 stays
  int32_t music;           // track number, -1 none, 99999 keep what plays
  myCF_SceneGroup group;
  myCF_PackSet pack_set;
  int32_t texture_set;     // row 0-6, or 1 / 999 resolved by the play mode
};
// The table (a test may put routines of its own into a row).
extern myCF_SceneRow myCF_SceneTable[kSceneCount];

struct myCF_SceneContext {
  myCF_SceneGroup group;
  int32_t (*draw)();
  void (*exit)();
  int32_t (*update)(int32_t fade_active);
  int32_t bound_slot;       // texture slot last bound by the layout drawing, -1 none
  int32_t texture_count;
  RhmTexture** textures;    // one per leading non-empty slot of the texture set
  const char* music_track;  // the 64-byte track entry of the scene's music
};

struct myCF_ManagerState {
  myCF_SceneId previous, current, next, return_scene;
  int8_t pending_row;       // the top-level mode the requested scene needs, -1 none
  float fade;               // 0 clear .. 1 black
  myCF_SceneContext* context;
  RhmPktList* overlay[2];   // overlay lists 1 and 2
  int32_t overlay_flush[2];
  uint8_t overlay_choice;   // 0 draw at once, 1 or 2 into that list
};
extern myCF_ManagerState myCF_Manager;

// Per-scene sizes of the overlay lists in quadwords (0: no such list).
int32_t myCF_Manager_OverlaySize(myCF_SceneId scene, int list);

// What the manager asks of the sound layer and of the display's vertical blank: the menus'
// effect set (unless loaded); send every queued command of both queues and wait; stop every
// effect and the music (queued); 1 while the music stream is idle; start a track entry at the
// music volume option; one run of the per-frame sound service; the next vertical blank, giving
// the field (1 odd).
#define MYCF_MANAGER_LINKS(X)                                                                 \
  X(load_se_set, void (*)())                                                                  \
  X(flush_sound, void (*)())                                                                  \
  X(stop_sound, void (*)())                                                                   \
  X(music_idle, int32_t (*)())                                                                \
  X(play_music, void (*)(const char* track))                                                  \
  X(sound_service, void (*)())                                                                \
  X(wait_vblank, int32_t (*)())
PLATFORM_LINK_TABLE(myCF_ManagerLinkTable, MYCF_MANAGER_LINKS);
extern myCF_ManagerLinkTable myCF_ManagerLinks;
// Frames after which the waits for the music stream give up.
constexpr int kSceneMusicWaitFrames = 600;

// ---- Front-end task (mode 1) -------------------------------------------------------------------
void myCF_Manager_TaskInit();
void myCF_Manager_TaskUpdate();
void myCF_Manager_TaskDraw();
void myCF_Manager_TaskExit();

// ---- Scene requests and queries ----------------------------------------------------------------
void myCF_Manager_ChangeScene(myCF_SceneId scene);
myCF_SceneId myCF_Manager_GetScene();
myCF_SceneId myCF_Manager_GetPrevScene();
myCF_SceneId myCF_Manager_GetNextScene();
myCF_SceneId myCF_Manager_GetReturnScene();
int32_t myCF_Manager_IsSwitchPending();
myCF_SceneGroup myCF_Manager_GetCurrentGroup();
myCF_SceneGroup myCF_Manager_GetNextGroup();
myCF_SceneGroup myCF_Manager_GroupOf(myCF_SceneId scene);
int32_t myCF_Manager_TaskRowOf(myCF_SceneId scene);
myCF_PackSet myCF_Manager_PackSetOf(myCF_SceneId scene);
int32_t myCF_Manager_MusicOf(myCF_SceneId scene);
// The current scene's texture set resolved by the play mode (0 without a scene).
int32_t myCF_Manager_TextureSetIndex();
// The name in a slot of the current scene's resolved texture set, null when empty.
const char* myCF_Manager_TextureName(int32_t slot);
myCF_SceneContext* myCF_Manager_GetContext();
// All ids -1, nothing pending.
void myCF_Manager_ResetState();
// The race-side scene of the play mode: 0, 1, 4 give 1; 2 gives 2; 5 gives 0; others -1.
myCF_SceneId myCF_Manager_SelectRaceLayer(int32_t play_mode);

// ---- Scene machine -----------------------------------------------------------------------------
int32_t myCF_Manager_FadeStep();
int32_t myCF_Manager_Switch();
void myCF_Manager_ExitCurrent();
void myCF_Manager_InitCurrent();
myCF_SceneContext* myCF_Manager_CreateContext();
int32_t myCF_Manager_SceneUpdate();
int32_t myCF_Manager_SceneDraw();
int32_t myCF_Manager_MapResult(int8_t result);

// ---- Overlay packet lists ----------------------------------------------------------------------
void myCF_Manager_SetOverlay(uint8_t n);
uint8_t myCF_Manager_GetOverlay();
RhmPktList* myCF_Manager_ActiveOverlayList();
void myCF_Manager_OverlayTexture(RhmTexture* texture);
void myCF_Manager_OverlaySlotTexture(int32_t slot);
void myCF_Manager_SetOverlayFlush(uint8_t n, int32_t flag);
void myCF_Manager_FlushOverlays();
void myCF_Manager_CreateOverlays();
void myCF_Manager_FreeOverlays();

// ---- Race task hooks ---------------------------------------------------------------------------
// Enters the current scene and adds its process; the process's task-list slot (-1 when full).
int32_t myCF_Manager_AddSceneTask();
void myCF_Manager_AddMapObjTask();
void myCF_Manager_ExitScene();
void myCF_Manager_ResetRaceLayer();
int32_t myCF_Manager_LoadMapObj(int32_t a, int32_t b, uint32_t multiply, uint32_t subtract);
void myCF_Manager_DrawMapObj(int32_t section, int32_t section_count, int32_t reverse, int32_t view);
void myCF_Manager_ReleaseMapObj();
