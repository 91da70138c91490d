// The options: a sub-screen of the title, run once a frame while TitleMenuState is 4, with the
// backdrop stage scrolling behind. They edit the settings of the live save record in place,
// offer a sound test, and end through the memory-card save (scene 7), which stores the settings
// and returns to the title.
//
// Page 1 holds the basic settings; page 2 the settings that lab purchases unlock (CONTINUE bit 5,
// AUTO RAPID bit 6, INFLATION bit 7) and the sound test (bit 4). L1 and R1 switch pages only
// when at least one page-2 item is unlocked.
#pragma once

#include <cstdint>

extern int32_t OptionsState;   // 0 set up, 1 running, 2 leave
extern int32_t OptionsPage;    // 0 page 1, 1 page 2
extern int32_t OptionsCursor;  // item on the current page
extern int32_t OptionsLock;    // 1 while the exit fade runs
extern int32_t OptionsExitState;     // 0 waiting for the button, 1 fading out
extern int32_t OptionsArrowCounter;  // 0 .. 3 x FrameRate
// Page 2: CONTINUE, AUTO RAPID, INFLATION, SOUND TEST, EXIT.
constexpr int kPage2Items = 5;
extern int32_t PageItemEnabled[kPage2Items];
extern int32_t SoundTestIndex;  // 0..62
extern int32_t LaserLoopFlag;   // 1 once the sound test has played effect 19
extern int32_t OptionsMusicMark;  // 1 when the options saw a music track running

// Entries 0-25 are music (RequestMusicByNumber), 26-62 sound effects (effect entry - 26).
constexpr int kSoundTestTitles = 63;
constexpr int kSoundTestMusic = 26;
extern const char* const SoundTestTitles[kSoundTestTitles];

// One frame of the options.
void OptionsMenu();
// The sound-test entry after (+1) or before (-1) `index`, skipping the "NULL" entries.
int StepSoundTest(int index, int direction);
// The caption strip of item `item` on page `page` (option-caption tiles 45-97).
void DrawOptionCaption(int page, int item);
