// Quiet stage-clear links for the stage-clear tests.
#pragma once

#include "platform/core/links.h"
#include "shooter/stages/stage_clear.h"

namespace cleartest {

// Every stage-clear link a no-op.
inline void QuietClearLinks() {
  // Emptying the table first drops links an earlier test installed, which the fills below would
  // otherwise keep. A test that needs a working link, such as its own timerDigitModel, sets it
  // after this call.
  StageClearLinks = {};
  // A link without a line here keeps only what the reset gave it.
  platform::FillIfEmpty(StageClearLinks.playSe);
  platform::FillIfEmpty(StageClearLinks.resumeAllMotions);
  platform::FillIfEmpty(StageClearLinks.resetClearObjects);
  platform::FillIfEmpty(StageClearLinks.moveClearObjects);
  platform::FillIfEmpty(StageClearLinks.drawClearObjects);
  platform::FillIfEmpty(StageClearLinks.shadowModel);
  platform::FillIfEmpty(StageClearLinks.timerDigitModel);
  platform::FillIfEmpty(StageClearLinks.bossModel);
  platform::FillIfEmpty(StageClearLinks.resetBossChains);
  platform::FillIfEmpty(StageClearLinks.stepBossChain);
  platform::FillIfEmpty(StageClearLinks.drawBossChains);
}

}  // namespace cleartest
