/*
 * Loads a stage's pack, turns its model offset tables into pointers and prepares the models
 * against the textures sent at StageTexStart. A load binds the pointers first, then sends the
 * texture pack, then prepares, and only then raises StageTexStart. Binding and lookup share one
 * pointer array and the same start calculation, so both depend on the table order in StageFiles.
 */
#include "shooter/stages/stage_models.h"

#include "platform/core/kernel.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/tav/nlobject.h"

void* StageModelBlock[kStages];
void* StageTextureBlock[kStages];

namespace {

// The pointer tables of every stage, one flat run per stage in table order.
void* g_pointers[kStages][kStageModelEntriesMax];

// Sums the counts of the tables before this one: with counts 3, 1 and 5, table 2 starts at 4.
int TableStart(const StageFile& file, int table) {
  int at = 0;
  for (int t = 0; t < table; ++t) at += file.tables[size_t(t)].count;
  return at;
}

}  // namespace

void BindStageModels(int stage, const PackBlock& models) {
  const StageFile& file = StageFiles[stage];
  for (int t = 0; t < file.tableCount; ++t) {
    const StageModelTable& table = file.tables[size_t(t)];
    void** out = &g_pointers[stage][TableStart(file, t)];
    for (int i = 0; i < table.count; ++i) out[i] = PackModelAt(models, table.offsets[i], file.modelPath);
  }
}

void PrepareStageModels(int stage) {
  const StageFile& file = StageFiles[stage];
  for (int t = 0; t < file.tableCount; ++t) {
    const StageModelTable& table = file.tables[size_t(t)];
    void* const* models = StageModels(stage, t);
    for (int i = 0; i < table.count; ++i) {
      // Only the first prepareRun entries of each period are prepared: with period 4 and
      // prepareRun 3, entries 3 and 7 are skipped. The period must not be zero.
      if (i % table.period >= table.prepareRun || models[i] == nullptr) continue;
      nlObjPrepare(models[i], StageTexStart, file.textures, nullptr, -1);
    }
  }
}

void* const* StageModels(int stage, int table) {
  return &g_pointers[stage][TableStart(StageFiles[stage], table)];
}

void* StageSingleModel(int stage, int table) { return StageModels(stage, table)[0]; }

void LoadStagePack(int stage) {
  const StageFile& file = StageFiles[stage];
  void* blocks[2] = {nullptr, nullptr};
  LoadPack(file.packPath, file.entries, file.names, blocks, 2);
  PackBlock models{}, texture{};
  FindPackEntry(&models, file.modelPath);
  StageModelBlock[stage] = models.block;
  BindStageModels(stage, models);
  FindPackEntry(&texture, file.texturePath);
  if (texture.block != nullptr) {
    SendTexturePack(StageTexStart, texture.block, texture.size, file.textures, file.texturePath);
    if (stage == 0 || stage == 4) ee::FlushCache(0);
  }
  PrepareStageModels(stage);
  // Must follow the prepare, which reads the old start as this stage's texture base. A size of
  // 1003 raises it by 1000.
  StageTexStart += texture.size & ~7u;
  StageTextureBlock[stage] = texture.block;
}

void UnloadStagePack(int stage) {
  MyFree(StageModelBlock[stage]);
  StageModelBlock[stage] = nullptr;
  MyFree(StageTextureBlock[stage]);
  StageTextureBlock[stage] = nullptr;
}
