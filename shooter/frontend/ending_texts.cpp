// PLACEHOLDER wording: the headings, the names, the closing lines, the epilogue and the
// alternative end's text after its first row are sample-disc content; the counts, the record
// sizes, the rows and the places of the quoted and highlighted entries are the game's.
#include "shooter/frontend/ending_texts.h"

const int32_t StaffRollCounts[kStaffRollScenes] = {1, 2, 3, 1, 1, 4, 5, 1, 4, 18, 4, 2, 9, 3, 10, 2, 2};

const StaffRollHeading StaffRollHeadings[kStaffRollScenes] = {
    {"     PRODUCER"},
    {"     DIRECTOR"},
    {"    GAME DESIGN"},
    {"       STORY"},
    {"   WORLD SETTING"},
    {"   MAIN PROGRAM"},
    {"   ENEMY PROGRAM"},
    {"   TOOL PROGRAM"},
    {"   SCENE DESIGN"},
    {" CHARACTER DESIGN"},
    {"  BACKGROUND ART"},
    {"      MOTION"},
    {"       MUSIC"},
    {"   SOUND EFFECTS"},
    {"      TESTING"},
    {"     PUBLICITY"},
    {"  SPECIAL THANKS"},
};
const StaffRollName StaffRollNames[kStaffRollNameCount] = {
    // producer
    {"   SAMPLE NAME 01"},
    // director
    {"   SAMPLE NAME 02"}, {"   SAMPLE NAME 03"},
    // game design
    {"   SAMPLE NAME 04"}, {"   SAMPLE NAME 05"},
    {"   SAMPLE NAME 06"},
    // story
    {"   SAMPLE NAME 07"},
    // world setting
    {"   SAMPLE NAME 08"},
    // main program
    {"   SAMPLE NAME 09"}, {"   SAMPLE NAME 10"},
    {"   SAMPLE NAME 11"}, {"   SAMPLE NAME 12"},
    // enemy program
    {"   SAMPLE NAME 13"}, {"   SAMPLE NAME 14"},
    {"   SAMPLE NAME 15"}, {"   SAMPLE NAME 16"},
    {"   SAMPLE NAME 17"},
    // tool program
    {"   SAMPLE NAME 18"},
    // scene design
    {"   SAMPLE NAME 19"}, {"   SAMPLE NAME 20"},
    {"   SAMPLE NAME 21"}, {"   SAMPLE NAME 22"},
    // character design
    {"   SAMPLE NAME 23"}, {"   SAMPLE NAME 24"},
    {"   SAMPLE NAME 25"}, {"   SAMPLE NAME 26"},
    {"   SAMPLE NAME 27"}, {"   SAMPLE NAME 28"},
    {"   SAMPLE NAME 29"}, {"   SAMPLE NAME 30"},
    {"   SAMPLE NAME 31"}, {"   SAMPLE NAME 32"},
    {"   SAMPLE NAME 33"}, {"   SAMPLE NAME 34"},
    {"   SAMPLE NAME 35"}, {"   SAMPLE NAME 36"},
    {"   SAMPLE NAME 37"}, {"   SAMPLE NAME 38"},
    {"   SAMPLE NAME 39"}, {"   SAMPLE NAME 40"},
    // background art
    {"   SAMPLE NAME 41"}, {"   SAMPLE NAME 42"},
    {"   SAMPLE NAME 43"}, {"   SAMPLE NAME 44"},
    // motion
    {"   SAMPLE NAME 45"}, {"   SAMPLE NAME 46"},
    // music
    {"   SAMPLE NAME 47"}, {"   SAMPLE NAME 48"},
    {"   SAMPLE NAME 49"}, {"   SAMPLE NAME 50"},
    {"   SAMPLE NAME 51"}, {"   SAMPLE NAME 52"},
    {"   SAMPLE NAME 53"}, {"   SAMPLE NAME 54"},
    {"   SAMPLE NAME 55"},
    // sound effects
    {"   SAMPLE NAME 56"}, {"   SAMPLE NAME 57"},
    {"   SAMPLE NAME 58"},
    // testing
    {"   SAMPLE NAME 59"}, {"   SAMPLE NAME 60"},
    {"   SAMPLE NAME 61"}, {"   SAMPLE NAME 62"},
    {"   SAMPLE NAME 63"}, {"   SAMPLE NAME 64"},
    {"   SAMPLE NAME 65"}, {"   SAMPLE NAME 66"},
    {"   SAMPLE NAME 67"}, {"   SAMPLE NAME 68"},
    // publicity
    {"   SAMPLE NAME 69"}, {"   SAMPLE NAME 70"},
    // special thanks
    {"   SAMPLE NAME 71"}, {"   SAMPLE NAME 72"},
};

const char kStaffCaption[] = "     STAFF";

const char* const ClosingLetters[kClosingLetterCount] = {
    "T", "H", "A", "N", "K", " ", "Y", "O", "U", " ", "F",
    "O", "R", " ", "P", "L", "A", "Y", "I", "N", "G", "!"};

const char* const ClosingTextLines[2] = {"   SEE YOU AGAIN", "  ON ANOTHER SKY"};

// Rows: " RETURN" (entries 0-6), then eleven rows of the story.
const char EpilogueText[kEpilogueEntries + 1] =
    " RETURN"
    "/THE LAST GATE CLOSED BEHIND THE"
    "/SHIP AND THE SKY OVER THE RING"
    "/WORLD TURNED BLUE AGAIN."
    "/THE PILOT HEARD THE OLD WORDS:"
    "/\"NO WING FLIES FOR ITSELF.\""
    "/THE TOWNS BELOW LIT THEIR LAMPS"
    "/AND THE FIELDS WOKE IN THE SUN."
    "/FAR AWAY A CHILD LOOKED UP AT"
    "/THE TRAIL AND SAID:"
    "/\"ONE DAY I WILL FLY LIKE THAT"
    "/AND BRING THE SKY HOME\"";

// Highlighted: "EARTH" (entries 12-16) and "ENDING" (entries 150-155).
const char WrongEndText[kWrongEndEntries + 1] =
    " WRONG END"
    "/"
    "/EARTH IS SAFE BUT THE RING"
    "/WORLD STILL WAITS. FOUR GATES"
    "/STAY SHUT AND THE KEYS LIE"
    "/IN THE LAB. COME BACK WITH"
    "/ALL ROUNDS OPEN TO"
    "/SEE THE ENDING OF THE SKY"
    "/";
