// The texts of the ending and of the end screens: the staff roll's headings and names, the
// closing line and the two closing text lines, the epilogue typed out on the THE END screen and
// the text of the alternative end.
//
// The typed texts are one character per entry: entry i of a text is its character i. The entry
// "/" starts a new row of the 16 x 16 grid; a quotation mark (0x22) in the epilogue switches the
// quote colour on or off.
#pragma once

#include <cstdint>

// The roll's seventeen scenes (1-17), each a heading and the next names of the name table.
constexpr int kStaffRollScenes = 17;
constexpr int kStaffRollNameCount = 72;
extern const int32_t StaffRollCounts[kStaffRollScenes];

// A heading: at most 19 characters, centred by leading spaces.
struct StaffRollHeading {
  char text[20];
};
// A name: at most 20 characters, centred by leading spaces.
struct StaffRollName {
  char text[21];
};
extern const StaffRollHeading StaffRollHeadings[kStaffRollScenes];
extern const StaffRollName StaffRollNames[kStaffRollNameCount];

// The caption before scene 1.
extern const char kStaffCaption[];
// One-letter strings; the first kClosingLetterCount spell "THANK YOU FOR PLAYING!".
constexpr int kClosingLetterCount = 22;
extern const char* const ClosingLetters[kClosingLetterCount];
// The two text lines at the very end of the roll.
extern const char* const ClosingTextLines[2];

// The epilogue: 322 entries in 12 rows, two quoted passages; its last entry is a quotation mark.
constexpr int kEpilogueEntries = 322;
extern const char EpilogueText[kEpilogueEntries + 1];
// The alternative end's text: 168 entries in 9 rows, the first " WRONG END", the second empty;
// it ends with a "/".
constexpr int kWrongEndEntries = 168;
extern const char WrongEndText[kWrongEndEntries + 1];
