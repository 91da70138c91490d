// Global words of the game that many core modules read: the frame rate and the frequency
// setting, the scene and stage numbers, the boss words that change how the camera scrolls, and
// the two GS memory words that image and texture loaders advance.
//
// Each word belongs to the module that writes it (start-up, stage loop, boss rush, save
// settings); they are defined here once so that every reader links against one copy.
#pragma once

#include <cstdint>

// Frames per second: 60, or 50 with the 50 Hz setting. Durations are seconds x FrameRate.
extern int32_t FrameRate;
// The settings' frequency word: 1 = 60 Hz, 0 = 50 Hz.
extern int32_t FrequencySetting;
// The scene handler number 0-7 (3 and 6: stage play).
extern int32_t SceneState;
// The current stage 0-11 (7: the boss-rush stage).
extern int32_t StageIndex;
// 1 while the boss arena holds the camera at BossScrollSpeed.
extern int32_t BossArenaLock;
// 1 while the boss-rush stage runs.
extern int32_t BossRushActive;
// GS memory byte addresses for textures (see the image loaders): GsTexBase is fixed by the boot
// loaders, GsTexPointer is advanced by the boot and resident loaders.
extern uint32_t GsTexBase;
extern uint32_t GsTexPointer;
// The stage's GS texture words: StageTexStart is where the current stage's textures begin (set
// from GsTexPointer when a stage load starts, raised past the stage's texture pack), and
// KindTexPointer where the next kind's textures go (set from StageTexStart after the stage
// file, raised by each kind loader).
extern uint32_t StageTexStart;
extern uint32_t KindTexPointer;

// Words the music requests read (they choose the track of a music scene). GameState belongs to
// the stage play loop (0-19; 19 the ending), PlayMode to the title (0 NORMAL, 1 ARCADE,
// 2 CHALLENGE, 3 GALLERY), ShopMusicFlag to the shop (non-zero: the second shop track),
// BossRushMusic to the boss rush; CountrySetting (0 or 1) and SoundOutputSetting (0 STEREO,
// 1 MONAURAL) are settings of the live save record.
extern int32_t GameState;
extern int32_t PlayMode;
extern int32_t ShopMusicFlag;
extern int32_t BossRushMusic;
extern int32_t CountrySetting;
extern int32_t SoundOutputSetting;
