/*
 * Stores the addresses of routines in the racer modules' global link tables, through which those
 * modules call each other. WireRacer runs one routine for each group of tables, and small adapters
 * stand in where a slot needs fixed arguments or another signature. Some tables are filled in
 * parts by two routines, so a table is sure to be complete only once WireRacer has returned.
 * RACER_LINK_TABLES drives both the emptying and the check: a table left out of that list is
 * neither reset by UnwireRacer nor tested by CheckRacerWiring.
 */
#include "host/racer/racer_wiring.h"

#include "iop/voicesrv/voicesrv.h"
#include "platform/card/modules.h"
#include "platform/gs/graph.h"
#include "platform/sound/modules.h"
#include "racer/core/input.h"
#include "racer/core/modectrl.h"
#include "racer/core/savedata.h"
#include "racer/core/saveimage.h"
#include "racer/core/sound.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/sound_se.h"
#include "racer/core/sysmain.h"
#include "racer/core/wheel.h"
#include "racer/frontend/myCF_CardScenes.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/MoviePlayer.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_OptionValues.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_RaceLayer.h"
#include "racer/frontend/myCF_Ranking.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_SetUpValues.h"
#include "racer/frontend/myMemcard.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/race/car_model.h"
#include "racer/race/car_update.h"
#include "racer/race/model_layer.h"
#include "racer/race/pit_links.h"
#include "racer/race/race_draw.h"
#include "racer/race/car_collision.h"
#include "racer/race/car_contact.h"
#include "racer/race/race_phase.h"
#include "racer/race/race_state.h"
#include "racer/race/signal.h"
#include "racer/frontend/SceneFlow.h"
#include "racer/frontend/mCF_PackLoad.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/core/task.h"
#include "racer/race/map_obj.h"
#include "racer/race/map_obj_fixtures.h"
#include "racer/race/map_obj_props.h"

// Every racer link table, once: the check and the slot listing go through this list.
#define RACER_LINK_TABLES(X) \
  X(SaveImageLinks)          \
  X(SaveDataLinks)           \
  X(SoundLinks)              \
  X(WheelLinks)              \
  X(InputLinks)              \
  X(ModeCtrlLinks)           \
  X(myCF_FrontEndLinks)      \
  X(myCF_ModelLayerLinks)    \
  X(myCF_ManagerLinks)        \
  X(myMemcardLinks)          \
  X(myCF_CardSceneLinks)     \
  X(myCF_RankingLinks)       \
  X(SysMainLinks)            \
  X(RaceDrawLinks)           \
  X(CarModelLinks)           \
  X(CarContactLinks)         \
  X(CarCollisionLinks)      \
  X(SignalLinks)            \
  X(RaceLinks)               \
  X(MapObjLinks)

namespace {

// A mode's routine that the mode does not have.
void NoModeRoutine() {}

// ---- Display ----------------------------------------------------------------------------------

int32_t WaitVblank() { return gs::SyncV(0); }

// The boot check's screen: black, 640 x 448 without a depth buffer, cleared.
void ClearBootScreen() {
  // One array serves both the screen's clear colour and the clear itself, so the two cannot
  // differ.
  const uint8_t black[4] = {0, 0, 0, 0x80};
  RhmScreen_SetClearColor(black);
  RhmScreen_Setup(640, 448, 1, 0xFFFF, 0x10);
  RhmScreen_Clear(black, 0xFFFFFF, 3);
}
// Supplies the null texture and the second argument, because InputLinks.unbind_texture is called
// with none.
void UnbindTexture() { RhmTex_Bind(nullptr, 1); }

// ---- Sound ------------------------------------------------------------------------------------

void FlushBothQueues() { Sound_Flush(2); }
// A function pointer must match its slot's type exactly and carries no default arguments, which is
// why one-line wrappers stand between the slots and the sound routines.
void StopMusic() { Bgm_Stop(); }
void PlayEffect(int effect) { Sound_PlaySe(effect); }
// Shared by the scene manager and the card scenes, so both load the same set; a change here
// reaches both.
void LoadMenuSeSet() { Sound_LoadSeSet(0, 1); }
// Stops the effects as well as the music, unlike StopMusic, which the wheel's table gets.
void StopAllSound() {
  Sound_StopAllSe(kSoundRequestNone);
  Bgm_Stop();
}
// Turns the status round: a Bgm_Status of 0 gives 1, and any other status gives 0. A caller of
// this slot must not read it as the raw status.
int32_t MusicIdle() { return Bgm_Status() == 0; }
void PlayMusicTrack(const char* track) {
  // The track's number is the last of its kBgmTrackBytes bytes, so the caller must pass a non-null
  // block of at least that length. The cast keeps high values positive: where char is signed, a
  // byte of 0xC8 would otherwise arrive as -56 and not as 200. The volume is read afresh at each
  // start of a track.
  Bgm_Play(uint8_t(track[kBgmTrackBytes - 1]), Sound_GetBgmVolume(), 0, 0, 0, track);
}

// ---- Models -----------------------------------------------------------------------------------

int32_t LoadTexture(RhmTexture** out, const void* data, const char* name, int32_t picture,
                    uint32_t flags) {
  // Passes the result through unchanged, so the model layer sees a failed load just as
  // Model_LoadTexture reports it.
  return Model_LoadTexture(out, data, name, picture, flags);
}

// ---- Tables -----------------------------------------------------------------------------------

void InsertRace(int place, int course, uint32_t time_ms, const int8_t* name, int car) {
  // Returns nothing, so a caller of the slot cannot learn from it whether the row was taken.
  myCF_Record_InsertRace(place, course, time_ms, name, car);
}
// The last argument differs from InsertRace's: a lap row takes a play mode where a race row takes
// a car. Both are int, so the compiler would not notice the two being exchanged.
void InsertLap(int place, int course, uint32_t time_ms, const int8_t* name, int play_mode) {
  myCF_Record_InsertLap(place, course, time_ms, name, play_mode);
}

// Most of these slots come as a getter and a setter for the same value. Two slots with the same
// signature can be crossed without a compile error, and the wiring check finds only empty fields,
// so a crossed pair would show up only as mixed-up values after a save and a load.
void WireSaveData() {
  SaveImageLinks.record_get_race_name = myCF_Record_GetRaceName;
  SaveImageLinks.record_get_race_time = myCF_Record_GetRaceTime;
  SaveImageLinks.record_get_race_car = myCF_Record_GetRaceCar;
  SaveImageLinks.record_insert_race = InsertRace;
  // A lap row is fetched by this one getter, while a race row is fetched in three parts: name,
  // time and car.
  SaveImageLinks.record_get_lap_row = myCF_Record_GetLapRow;
  SaveImageLinks.record_insert_lap = InsertLap;
  SaveImageLinks.record_get_stage_score = myCF_Record_GetStageScore;
  SaveImageLinks.record_set_stage_score = myCF_Record_SetStageScore;
  // The getter is the variant meant for saving, while its partner below is the ordinary setter.
  SaveImageLinks.progress_get_script_pos_for_save = myCF_Progress_GetScriptPosForSave;
  SaveImageLinks.progress_set_script_pos = myCF_Progress_SetScriptPos;
  SaveImageLinks.progress_get_car_limit_shown = myCF_Progress_GetCarLimitShown;
  SaveImageLinks.progress_set_car_limit_shown = myCF_Progress_SetCarLimitShown;
  SaveImageLinks.progress_get_car_limit = myCF_Progress_GetCarLimit;
  SaveImageLinks.progress_set_car_limit = myCF_Progress_SetCarLimit;
  SaveImageLinks.progress_get_stage_car = myCF_Progress_GetStageCar;
  SaveImageLinks.progress_set_stage_car = myCF_Progress_SetStageCar;
  SaveImageLinks.progress_get_stage_colour = myCF_Progress_GetStageColour;
  SaveImageLinks.progress_set_stage_colour = myCF_Progress_SetStageColour;
  SaveImageLinks.progress_get_stage_option = myCF_Progress_GetStageOption;
  SaveImageLinks.progress_set_stage_option = myCF_Progress_SetStageOption;
  SaveImageLinks.option_get_item0 = myCF_Option_GetItem0;
  SaveImageLinks.option_get_vibration = myCF_Option_GetVibration;
  SaveImageLinks.option_get_bgm_volume = myCF_Option_GetBgmVolume;
  SaveImageLinks.option_get_se_volume = myCF_Option_GetSeVolume;
  SaveImageLinks.option_get_no_autosave = myCF_Option_GetNoAutoSave;
  SaveImageLinks.option_get_level = myCF_Option_GetLevel;
  // The options are read one at a time but put back together in a single call, so a new option
  // needs a getter slot above and a place in this call's arguments.
  SaveImageLinks.option_set_all = myCF_Option_SetAll;
  SaveDataLinks.play_se = PlayEffect;
}

// Stores the getters and not their values, so a volume changed in the options is seen the next
// time the sound module asks.
void WireSound() {
  SoundLinks.bgm_volume = myCF_Option_GetBgmVolume;
  SoundLinks.se_volume = myCF_Option_GetSeVolume;
}

// ---- Start-up ---------------------------------------------------------------------------------

void ChangeScene(int32_t scene) { myCF_Manager_ChangeScene(myCF_SceneId(scene)); }

// ChangeScene is needed because the slot takes a plain int32_t and the manager a myCF_SceneId; its
// cast checks no range, so callers must pass a valid scene number. To replace one of these
// routines, as the boot test does, assign it after WireRacer, which would otherwise overwrite it.
void WireStartup() {
  SysMainLinks.init_front_end = myCF_InitFrontEnd;
  SysMainLinks.boot_card_check = myCF_BootCardCheck;
  SysMainLinks.change_scene = ChangeScene;
  SysMainLinks.logo_show = myCF_Logo_Show;
}

void WireInput() {
  WheelLinks.flush_all = FlushBothQueues;
  WheelLinks.bgm_stop = StopMusic;
  // The wheel gets the raw status, where 0 means idle; the scene manager gets MusicIdle, where 1
  // does.
  WheelLinks.bgm_status = Bgm_Status;
  // Sound_Update also serves the card scenes and the scene manager, so it can be called from
  // several loops.
  WheelLinks.update = Sound_Update;
  InputLinks.clear = ClearBootScreen;
  InputLinks.frame_begin = RhmFrame_Begin;
  InputLinks.unbind_texture = UnbindTexture;
  InputLinks.frame_end = RhmFrame_End;
  InputLinks.flip = RhmFrame_Flip;
  InputLinks.sync = RhmFrame_Sync;
}

void WireModes() {
  // The race task is not built yet.
  ModeCtrlLinks.race_enter = RaceTask_Enter;
  ModeCtrlLinks.race_update = RaceTask_Update;
  ModeCtrlLinks.race_draw = RaceTask_Draw;
  ModeCtrlLinks.race_leave = RaceTask_Leave;
  // From here the front end's mode is run by the scene manager: its four task routines take the
  // same four places as the race's.
  ModeCtrlLinks.front_end_enter = myCF_Manager_TaskInit;
  ModeCtrlLinks.front_end_update = myCF_Manager_TaskUpdate;
  ModeCtrlLinks.front_end_draw = myCF_Manager_TaskDraw;
  ModeCtrlLinks.front_end_leave = myCF_Manager_TaskExit;
  // The ending movie runs whole inside its update; its mode has no enter, draw or leave.
  ModeCtrlLinks.movie_enter = NoModeRoutine;
  ModeCtrlLinks.movie_update = Movie_TaskUpdate;
  // A do-nothing routine and not a null pointer: an empty slot would make CheckRacerWiring halt at
  // start-up.
  ModeCtrlLinks.movie_draw = NoModeRoutine;
  ModeCtrlLinks.movie_leave = NoModeRoutine;
}

// Fills five tables whole and one, myCF_ModelLayerLinks, only in part; that one's tint and
// course-object slots are set in WireCourseObjects.
void WireFrontEnd() {
  myCF_FrontEndLinks.progress_reset = myCF_Progress_Reset;
  myCF_FrontEndLinks.option_set_all = myCF_Option_SetAll;
  myCF_FrontEndLinks.record_init_lap_table = myCF_Record_InitLapTable;
  myCF_FrontEndLinks.record_init_race_table = myCF_Record_InitRaceTable;
  myCF_FrontEndLinks.setup_defaults = myCF_SetUp_Defaults;
  myCF_FrontEndLinks.set_course = myCF_SetCourse;
  myCF_FrontEndLinks.set_player = myCF_SetPlayer;
  myCF_FrontEndLinks.set_car = myCF_SetCar;
  myCF_FrontEndLinks.set_colour = myCF_SetColour;
  myCF_FrontEndLinks.round_points = myCF_Record_GetRoundPoints;
  myCF_FrontEndLinks.sum_stage_rounds = myCF_Record_SumStageRounds;
  myCF_FrontEndLinks.wait_vblank = WaitVblank;

  // The three CurPack routines work on one current pack, so they must be wired together from the
  // same module.
  myCF_ModelLayerLinks.cur_pack_open = CurPack_Open;
  myCF_ModelLayerLinks.cur_pack_find = CurPack_Find;
  myCF_ModelLayerLinks.cur_pack_close = CurPack_Close;
  myCF_ModelLayerLinks.cache_load = ModelCache_Load;
  myCF_ModelLayerLinks.cache_load_file = ModelCache_LoadFile;
  myCF_ModelLayerLinks.cache_ref_count = ModelCache_RefCount;
  myCF_ModelLayerLinks.cache_reset = ModelCache_Reset;
  myCF_ModelLayerLinks.cache_clear_names = ModelCache_ClearNames;
  myCF_ModelLayerLinks.release = Model_Release;
  // Goes through the adapter above, whose parameter types are spelled out to suit the slot.
  myCF_ModelLayerLinks.load_texture = LoadTexture;

  myCF_ManagerLinks.load_se_set = LoadMenuSeSet;
  myMemcardLinks.play_se = PlayEffect;
  // The ranking screen remakes the course objects for the replay.
  myCF_RankingLinks.create_map_obj = myOb_CreateAll;
  myCF_CardSceneLinks.load_se_set = LoadMenuSeSet;
  myCF_CardSceneLinks.sound_service = Sound_Update;
  // The wheel's flush_all holds this same routine, so both flush with the same argument.
  myCF_ManagerLinks.flush_sound = FlushBothQueues;
  myCF_ManagerLinks.stop_sound = StopAllSound;
  // Note the turned-round meaning: 1 when no music is playing.
  myCF_ManagerLinks.music_idle = MusicIdle;
  myCF_ManagerLinks.play_music = PlayMusicTrack;
  myCF_ManagerLinks.sound_service = Sound_Update;
  myCF_ManagerLinks.wait_vblank = WaitVblank;
}

}  // namespace

// Works on the module loader and not on the link tables, so UnwireRacer does not undo it. The
// program's entry calls it before Sys_Main, whose boot loads these modules.
void RegisterRacerModules() {
  card::RegisterModules();
  sound::RegisterModules();
  voicesrv::RegisterModules();
}

// The race drawing knows the signal only as a void pointer. The cast back is unchecked, so
// whatever is passed through this slot must really be a SignalRecord.
static void DrawSignal(void* signal) { Signal_Draw(static_cast<SignalRecord*>(signal)); }

// ---- Race drawing -----------------------------------------------------------------------------

void WireRaceDraw() {
  // The car models.
  RaceDrawLinks.car_environment = CarModel_DrawEnvironment;
  // The slots take the model routines whose names end in Slot, in a plain and a split form; each
  // must go to the field of its own form, since a mix-up with equal signatures would compile.
  RaceDrawLinks.car_draw_trails = CarModel_DrawTrailsSlot;
  RaceDrawLinks.car_set_course_target = CarModel_SetCourseTarget;
  RaceDrawLinks.car_draw = CarModel_DrawSlot;
  RaceDrawLinks.car_draw_trails_split = CarModel_DrawTrailsSplitSlot;
  RaceDrawLinks.car_draw_split = CarModel_DrawSplitSlot;
  // One field of this table is still empty after this line: draw_map_obj, which WireCourseObjects
  // fills.
  RaceDrawLinks.signal_draw = DrawSignal;
}

// ---- Car models -------------------------------------------------------------------------------

void WireCarModels() { CarModelLinks.race_status = Car_RaceStatus; }
// ---- Car contact ------------------------------------------------------------------------------


// ---- Race -------------------------------------------------------------------------------------

// The in-race layer's countdown (its result is the layer's own, not the signal's).
static void SetCountdown(int32_t number) { myCF_RaceLayer_SetCountdown(number); }

// The stage progress's race outcomes are not built yet.
void WireRace() {
  // Sound_PlaySe fits this slot as it is, so no wrapper is needed, unlike the play_se slots of the
  // save data, the memory card and the course objects.
  SignalLinks.play_se = Sound_PlaySe;
  SignalLinks.set_countdown = SetCountdown;
  // The scene flow's three slots share that module's state: one resets it, one sets what comes
  // next and one acts on it.
  RaceLinks.scene_flow_reset = SceneFlow_Reset;
  RaceLinks.scene_flow_set_next = SceneFlow_SetNext;
  RaceLinks.scene_flow_dispatch = SceneFlow_Dispatch;
  // The same adapter as at start-up, so the race and the boot change scenes by one path.
  RaceLinks.change_scene = ChangeScene;
  RaceLinks.record_race_rank = myCF_Record_FindRaceRank;
  RaceLinks.record_lap_rank = myCF_Record_FindLapRank;
  RaceLinks.option_vibration = myCF_Option_GetVibration;
  RaceLinks.exit_scene = myCF_Manager_ExitScene;
  RaceLinks.add_scene_task = myCF_Manager_AddSceneTask;
  RaceLinks.reset_race_layer = myCF_Manager_ResetRaceLayer;
  RaceLinks.goal_shown = myCF_RaceLayer_IsGoalShown;
  RaceLinks.time_over_shown = myCF_RaceLayer_IsTimeOverShown;
  // A race can end in three ways, by a finish, by quitting or by running out of time, and each has
  // its own routine to register it.
  RaceLinks.progress_finish = myCF_Progress_RegisterFinish;
  RaceLinks.progress_quit = myCF_Progress_RegisterQuit;
  RaceLinks.progress_time_over = myCF_Progress_RegisterTimeOver;
}

// ---- Course objects ---------------------------------------------------------------------------

// The race's colour grade is kept by the course objects for their models; the scene manager's
// two tint words carry nothing here.
void LoadMapObj(int32_t raceType, int32_t course, const float* offset, const float* factor) {
  // The tint is set before the load, so nothing that runs during the load can pick up the grade of
  // the race before.
  myOb_SetTint(offset, factor);
  myCF_Manager_LoadMapObj(raceType, course, 0, 0);
}

// The scene manager's task goes into the lowest free slot: that slot, or -1 when it took none.
int32_t AddMapObjTask() {
  // The slot is worked out before the call because the manager's routine hands none back; this
  // holds only while it takes the lowest free one. With slots 0 to 2 busy and 3 free, the loop
  // stops at 3. The bound is tested before the state is read, so a full table never leads to a
  // read past its end.
  int32_t slot = 0;
  while (slot < kTaskSlots && Tasks.states[slot] != kTaskFree) ++slot;
  myCF_Manager_AddMapObjTask();
  // If slot 3 was free and is now taken, the answer is 3; if it is still free, nothing was added
  // and the answer is -1. With a full table, slot equals kTaskSlots and the first test gives -1
  // without touching the array.
  return slot < kTaskSlots && Tasks.states[slot] != kTaskFree ? slot : -1;
}

// Only the low byte is kept, so a value of 256 would arrive as 0; callers should pass small
// numbers.
void GateSetState(int32_t open) { myOb_Gate_SetState(uint8_t(open)); }
int32_t CurrentScene() { return myCF_Manager_GetScene(); }
// Takes int32_t where PlayEffect takes int. On a target where int32_t is a long, those are
// different types to a function pointer, so one wrapper could not fill both kinds of slot.
void PlayObjectEffect(int32_t effect) { Sound_PlaySe(effect); }

// Touches six tables, three of which other routines here fill in part. No field is set in two of
// those places, so their order does not matter.
void WireCourseObjects() {
  RaceLinks.load_map_obj = LoadMapObj;
  RaceLinks.add_map_obj_task = AddMapObjTask;
  // The ranking screen's table holds this same routine, so a race and its replay create their
  // course objects alike.
  RaceLinks.create_map_obj = myOb_CreateAll;
  RaceLinks.release_map_obj = myCF_Manager_ReleaseMapObj;
  RaceLinks.gate_set_state = GateSetState;
  RaceDrawLinks.draw_map_obj = myCF_Manager_DrawMapObj;
  // Completes the model layer's table; this tint is the one LoadMapObj hands to myOb_SetTint.
  myCF_ModelLayerLinks.tint = myOb_TintModel;
  myCF_ModelLayerLinks.map_obj_load_all = myOb_LoadAll;
  myCF_ModelLayerLinks.map_obj_update_all = myOb_UpdateAll;
  myCF_ModelLayerLinks.map_obj_draw_all = myOb_DrawAll;
  myCF_ModelLayerLinks.map_obj_release_all = myOb_ReleaseAll;
  CarContactLinks.yashi_check_hit = myOb_Yashi_CheckHit;
  // The count and the instance getter of a kind belong together: a count from one kind used with
  // the instances of another would let the collision code ask for objects that are not there.
  CarCollisionLinks.gate_get_count = myOb_Gate_GetCount;
  CarCollisionLinks.gate_get_instance = myOb_Gate_GetInstance;
  CarCollisionLinks.ys_get_count = myOb_Ys_GetCount;
  CarCollisionLinks.ys_get_instance = myOb_Ys_GetInstance;
  CarCollisionLinks.ys_knock_down = myOb_Ys_KnockDown;
  CarCollisionLinks.sya_get_count = myOb_Sya_GetCount;
  CarCollisionLinks.sya_get_instance = myOb_Sya_GetInstance;
  // Loading and freeing are wired as pairs, the pack's here and the single model's just below, so
  // that what one side takes the other can give back.
  MapObjLinks.pack_load = mCF_PackLoad_LoadMapObj;
  MapObjLinks.pack_free = mCF_PackLoad_FreeMapObjModels;
  MapObjLinks.model_load = myModelLoad;
  MapObjLinks.model_free = myModelFree;
  // The front end's table holds this same setter, so both modules change one current player, and a
  // change made through either is seen by the other.
  MapObjLinks.set_player = myCF_SetPlayer;
  MapObjLinks.first_player = myCF_GetFirstPlayer;
  MapObjLinks.player_car_pos = myCF_GetPlayerCarPos;
  MapObjLinks.player_speed = myCF_GetPlayerSpeed;
  MapObjLinks.player_car_radius = myCF_GetPlayerCarRadius;
  MapObjLinks.play_mode = myCF_GetPlayMode;
  MapObjLinks.course = myCF_GetCourse;
  MapObjLinks.current_scene = CurrentScene;
  MapObjLinks.play_se = PlayObjectEffect;
}

// The routines defined here only store addresses and call no provider, so the tables can be filled
// before the machine has started. Calling it again puts back every slot they set, including ones a
// test has replaced.
void WireRacer() {
  WireSaveData();
  WireSound();
  WireInput();
  WireModes();
  WireFrontEnd();
  WireStartup();
  WireRaceDraw();
  WireCarModels();
  WireRace();
  WireCourseObjects();
  WirePitLinks();
}

void UnwireRacer() {
#define RACER_TABLE_EMPTY(table) table = {};
  // The macro's own semicolon ends each assignment, so the list expands to one full statement per
  // table, beginning with SaveImageLinks = {};.
  RACER_LINK_TABLES(RACER_TABLE_EMPTY)
#undef RACER_TABLE_EMPTY
}

// The slots are read at the moment of the call, so after a change in the wiring the list has to be
// fetched again.
std::vector<RacerLinkTableSlots> RacerWiringSlots() {
// The # operator turns the table's variable name into text, which is where the name in the halt
// message comes from; renaming a table renames it there too.
#define RACER_TABLE_SLOTS(table) {#table, LinkSlots(table)},
  return {RACER_LINK_TABLES(RACER_TABLE_SLOTS)};
#undef RACER_TABLE_SLOTS
}

void CheckRacerWiring() {
  // Tables are tested in list order: if SoundLinks and RaceLinks both had an empty field, the halt
  // would name SoundLinks, and the other would show only after that was filled.
  for (const RacerLinkTableSlots& t : RacerWiringSlots()) platform::CheckLinks(t.table, t.slots);
}
