// The title (scene 2): while the loader thread reads its data the loading scene runs; then a
// stage's scenery scrolls behind the 3D logo, "PRESS START BUTTON" blinks, and START opens the
// five-entry menu (NORMAL, ARCADE, CHALLENGE, GALLERY, OPTIONS). Left idle on the prompt for 20
// seconds the title shows the NORMAL and ARCADE ranking pages for 10 seconds each and then loads
// itself again with the next backdrop stage. SELECT on the prompt ends the program (back to the
// launcher): the title is the only writer of QuitFlag.
//
// The backdrop stages come from TitleBackdropTable in turn: the first four always, the fifth
// when lab bit 0 is bought, the sixth when lab bits 0 and 2 both are.
#pragma once

#include <cstdint>

// 0 start the loader thread; 1 running; 2 wait for the loader, then set up; 3 NORMAL ranking
// page; 4 ARCADE ranking page.
extern uint8_t TitleState;
// The inner state is TitleMenuState (stage_words.h): 0 logo fly-in, 1 "PRESS START BUTTON",
// 2 menu, 4 options.
enum : int32_t { kTitleFlyIn = 0, kTitlePrompt = 1, kTitleMenu = 2, kTitleOptions = 4 };

extern uint8_t TitleMenuCursor;      // 0..4 into TitleMenuTable
extern int32_t TitleIdleCounter;     // frames on the prompt; the ranking pages' frame counter
extern float TitlePromptAlpha;
extern uint8_t TitlePromptRising;    // 1 rising, 0 falling
extern int32_t TitleBackdropSlot;    // index into TitleBackdropTable
extern int32_t TitleBackdropPicked;  // 0 until the first pick
extern int32_t TitleBackdropStage;   // the stage whose scenery is behind the logo
extern void* TitleModelBlock;        // the POL_ROGO block that holds every logo object
extern uint32_t TitleGsPointer;      // where the title's textures and pictures go
// The gallery's state word, which the GALLERY entry clears before the gallery starts.
extern int32_t GalleryState;

constexpr int kTitleMenuEntries = 5;
extern const char* const TitleMenuTable[kTitleMenuEntries];
constexpr int kTitleBackdrops = 6;
extern const int32_t TitleBackdropTable[kTitleBackdrops];

// The handler of scene 2, once a frame.
void TitleLoop();
// The loader-thread body: the backdrop stage, the logo pack and textures, the option captions
// and the badge, then the title's words reset.
void TitleLoadThread(void* arg);
// Releases the title: logo state 1, TitleState 0, TitleMenuState 0, the backdrop's scenery and
// stage pack, the logo block. The next frame of scene 2 starts the title again.
void LeaveTitle();
// Frees the logo block and clears its pointer.
void FreeTitleModel();
// How many backdrop entries the lab word allows (4, 5 or 6).
int TitleBackdropCount(uint32_t labMask);
// The slot after `slot` (wrapping to 0 at the count the lab word allows).
int NextTitleBackdropSlot(int slot, uint32_t labMask);
// The next backdrop (the first call gives slot 0), then its stage file.
void PickTitleBackdrop();
// The five entries and the cursor; UP, DOWN and the choice.
void RunTitleMenu();
// One frame of ranking page `page` (0 NORMAL, 1 ARCADE).
void RunTitleRankingPage(int page);
// The blinking prompt and its keys (SELECT, START, the idle count).
void RunTitlePrompt();
// The two lines under the prompt and the badge picture.
void DrawTitlePrompt();
