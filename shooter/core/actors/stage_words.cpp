/*
 * Defines the play loop's shared words once, zeroes them through a reset hook, and adds a kind's
 * score to Score within its limits.
 */
#include "shooter/core/actors/stage_words.h"

#include "platform/core/machine.h"
#include "shooter/core/actors/kind_tables.h"

int32_t Score;
int32_t Money;
int32_t MoneyEarned;
int32_t Lives;
int32_t HighScore;
int32_t RoundCount;
int32_t PauseState;
int32_t BaseCoinKind;
int32_t CaptionClock;
int32_t TitleMenuState;
int32_t FinalBossFlag;
int32_t HubLastRound;

namespace {

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  Score = Money = MoneyEarned = Lives = HighScore = RoundCount = 0;
  PauseState = BaseCoinKind = CaptionClock = TitleMenuState = FinalBossFlag = 0;
  HubLastRound = 0;
});

}  // namespace

void AddScore(int kind) {
  // Added in 64 bits so the sum cannot overflow before clamping: 99,999,900 plus 200 is stored as
  // 99,999,990.
  const int64_t sum = int64_t(Score) + GetKindScore(kind);
  Score = sum >= kScoreCap ? kScoreCap : int32_t(sum < 0 ? 0 : sum);
}
