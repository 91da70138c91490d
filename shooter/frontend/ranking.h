// The rankings: three tables of seven rows in the save record (NORMAL, ARCADE and CHALLENGE
// play, by PlayMode), the end-of-game ranking screen that inserts the final score, takes a
// three-letter name and fades out, and the title's attract pages that show the NORMAL and ARCADE
// tables.
//
// The name alphabet, forwards (RIGHT): "A".."Z", "(", ")", "&", "/", space, "<" (rub out, only
// above position 0), ";" (end), then "A" again; LEFT runs it backwards. At position 3 only ";"
// and "<" are offered.
#pragma once

#include <cstdint>

// The name being entered: the letter shown at the cursor, the four name bytes and the position
// 0..4 (4: the entry is finished).
struct NameEntryRecord {
  char letter;
  char name[4];
  uint8_t pad[3];
  int32_t position;
};
extern NameEntryRecord NameEntryState;

// The ranking screen's words: state 0 insert, 1 show and enter, 2 done, 3 fade out; the frame
// timer (cleared by the insertion, +1 on every call); the wait after the entry.
struct RankingScreenRecord {
  int32_t state;
  int32_t timer;
  int32_t wait;
};
extern RankingScreenRecord RankingScreenState;

// 1 from the start of a game until its ranking screen is done (the game loop sets it, the
// screen clears it), so that a game inserts at most one score.
extern int16_t RankingPending;

constexpr char kNameEndMark = ';';
constexpr char kNameRubOutMark = '<';
constexpr int kNameFinished = 4;

// One frame of the ranking screen; the caller draws the scene behind it.
void RankingScreen();
// Puts Score and RoundCount into the table of PlayMode, resets the name entry and the frame
// timer and asks for the name-entry music.
void InsertScore();
// One frame of name input from pad 0's pressed edges.
void NameEntry();
// The current play mode's table with the entry row.
void DrawRanking();
// Table `page` (0 NORMAL, 1 ARCADE) as the title's ranking page at frame `timer` of the page:
// it fades in over the first second and out between 9 and 10 seconds.
void DrawTitleRanking(int page, int timer);

// The row of the current play mode's table that holds the player's score: the first whose score
// is at or below Score; -1 when the score is below every row (or the play mode has no table).
int RankingPlayerRow();
// The letter after (direction 1) or before (direction -1) `letter` at entry position `position`.
char StepNameLetter(char letter, int position, int direction);
// The alpha of a title ranking page at frame `timer`.
float TitleRankingAlpha(int timer);
