// A stage's model entry from its sample-disc pack placed in a tracked-heap block, its model
// tables bound to it and its models prepared at the shooter's texture base.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/stages/stage_models.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "tools/mkdisc/shooter_stages.h"

namespace stagetest {

// The block (the caller frees it with MyFree).
inline void* LoadStageModels(int s) {
  static std::map<int, std::vector<uint8_t>> packs;
  if (!packs.count(s)) packs[s] = mkdisc::StagePackFile(s);
  const PackEntry& models = StageFiles[s].entries[0];
  void* block = MyMalloc(models.size);
  std::memcpy(block, packs[s].data() + models.offset, models.size);
  BindStageModels(s, {block, models.size});
  StageTexStart = tavtest::kTexBase;
  PrepareStageModels(s);
  return block;
}

}  // namespace stagetest
