#include "shooter/data/caption_texts.h"

// PLACEHOLDER texts: the game's own stage names, music titles and story are not part of this
// source. Each stands in with the same kind of text (capital letters and spaces for the names,
// text the font can draw for the rest) and the intro text keeps its exact length of 181.
const char* const StageNameTable[kCaptionStages] = {
    "FIRST AREA", "SECOND", "THIRD AREA", "FOURTH AREA", "FIFTH AREA", "SIXTH AREA",
    "SEVENTH", "LAST RUSH", "NINTH AREA", "TENTH AREA", "ELEVENTH", "TWELFTH",
};

const char* const MusicTitleTable[kCaptionStages] = {
    "TRACK 01", "TRACK 02", "TRACK 03", "TRACK 04", "TRACK 05", "TRACK 06",
    "TRACK 07", "TRACK 08", "TRACK 09", "TRACK 10", "TRACK 11", "TRACK 12",
};

const char IntroText[kIntroTextLength + 1] =
    "A WORLD OF RINGS TURNS IN THE DARK./"
    "ITS PEOPLE HAVE LOST THEIR SKY TO/"
    "THE INVADERS AND THEIR TEN BASES./"
    "ONE LAST SHIP FLIES OUT./"
    "DESTROY THE BASES, GATHER THE GOLD/"
    "AND WIN IT BACK!!";
static_assert(sizeof(IntroText) == kIntroTextLength + 1);
