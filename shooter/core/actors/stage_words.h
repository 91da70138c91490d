// Words of the stage play loop that the coins, the head-up display and the kinds read and write:
// score, money and lives, the round count, the pause state, the base coin kind and the caption
// clock, plus words of neighbouring screens: the title's phase and the boss rush's final-boss
// flag (the HUD reads them) and the challenge hub's last round (the start-up clears it).
//
// They are defined here once so that every reader links against one copy; the stage loop, the
// title and the boss rush write them.
#pragma once

#include <cstdint>

constexpr int32_t kScoreCap = 99999990;
constexpr int32_t kMoneyCap = 99999999;

extern int32_t Score;        // 0..99,999,990
extern int32_t Money;        // 0..99,999,999
extern int32_t MoneyEarned;  // 0..99,999,999
extern int32_t Lives;
// The top row of the current play mode's ranking table, copied at game start.
extern int32_t HighScore;
// Rounds played in this game (0 for the first), capped at 98.
extern int32_t RoundCount;
// 0 running, 1 paused by START, 2 equip menu open, 3 frozen.
extern int32_t PauseState;
// The coin kind a destroyed base drops.
extern int32_t BaseCoinKind;
// Frames counted by the stage loop since the stage began (the stage caption reads it).
extern int32_t CaptionClock;
// The title's inner state 0-4 (the HUD leaves out its lower line on the title below 2).
extern int32_t TitleMenuState;
// 1 while the boss rush fights its final boss.
extern int32_t FinalBossFlag;
// The challenge hub's last round chosen (-1: none yet, set by the start-up).
extern int32_t HubLastRound;

// score += KindScoreTable[kind], capped at 99,999,990.
void AddScore(int kind);
