// The head-up display and the captions: the top panel with score, money and weapons, the lower
// line with the base radar, round number and lives, the weapon-time gauge, the "GET!!"
// announcement of a newly found creature, the "PAUSE" and "GAME OVER" captions, the stage
// caption shown when a stage begins (the stage name on a banner, the first stage's story text,
// the music title) and the "NOW LOADING" caption. Everything is screen sprites and the bitmap
// font in the 640 x 448 screen space.
#pragma once

#include <cstdint>

#include "shooter/core/draw/font.h"

constexpr int kPanelColumns = 10;
constexpr int kWeaponNames = 13;
constexpr int kGalleryEntries = 59;
constexpr int kCaptionLetters = 26;
constexpr int kCaptionTextureLow = 12;   // letters A-P
constexpr int kCaptionTextureHigh = 13;  // letters Q-Z and the banner

extern const int16_t PanelTileTable[kPanelColumns];
extern const char* const WeaponNameTable[kWeaponNames];
extern const char* const LivesStringTable[5];  // lives 2-6
// Letter rectangles in texture units (left, top, right, bottom), in the font's row form.
extern const GlyphRow CaptionLetterTable[kCaptionLetters];
extern const float CaptionNameX[12];
extern const float MusicTitleX[12];

// The item announcement: frames left and the gallery entry announced.
struct ItemAnnouncement {
  uint32_t timer;
  uint32_t index;
};
extern ItemAnnouncement ItemAnnounce;

// The stage caption's own words (CaptionAlpha and CaptionStarted belong to the sprite module,
// CaptionClock to the stage loop).
struct StageCaptionState {
  float introAlpha;
  int16_t introDelay;
  int32_t introShown;  // revealed characters of the story text
  float musicAlpha;    // the boss-rush stage's own music-title alpha
  int32_t musicDone;
};
extern StageCaptionState StageCaption;

// The front end's gallery names, 59 entries (null: no name is drawn). Set by the front end.
extern const char* const* GalleryNameTable;

void DrawHud();
void DrawHudText();
void DrawWeaponGauge();
void DrawRoundAndLives();
void DrawBaseRadar();
// Starts the four-second announcement of the gallery entry of object kind `kind`.
void AnnounceItemGet(int kind);
void DrawPauseOrGameOver(int paused);

void DrawStageCaption();
void DrawStageBanner(float x, float y, int letters);
void DrawIntroText();
void DrawMusicTitle();
// Intro alpha 1.0, character delay 4, no character revealed.
void ResetStageCaption();
// Stage start: CaptionClock 0, the music title not done and its alpha 1.0.
void ClearCaptionWords();
// The "NOW LOADING" caption; the loading scene calls it through its DrawNowLoading word.
void DrawNowLoadingCaption();
