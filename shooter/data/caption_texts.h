// The texts of the stage caption: each stage's name (one to eleven capital letters and spaces),
// the title of its music, and the first stage's opening story text (181 characters in six
// lines, "/" ending a line).
#pragma once

constexpr int kCaptionStages = 12;
constexpr int kIntroTextLength = 181;

extern const char* const StageNameTable[kCaptionStages];
extern const char* const MusicTitleTable[kCaptionStages];
extern const char IntroText[kIntroTextLength + 1];
