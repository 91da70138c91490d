// The stage packs "STG001.BIN" ... "STG012.BIN": the directory of each (the model entry POL_Snn
// at offset 64, the texture entry STGnnn right after it, at model size + 64), the stage's model
// tables in the order the stage load prepares them, and the texture list its models and texture
// pack are bound with.
#pragma once

#include <array>
#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/data/stage_view.h"
#include "shooter/tav/nltexture.h"

// What a model table's models are for; the sample disc shapes them by it.
enum StageModelUse : int16_t {
  kGroundRing16 = 0,  // a 16-strip ground layer: strip i's piece covers x 256(i-1)..256i
  kGroundRing8 = 1,   // the 8-strip ground layer: strip i's piece covers x 512i..512(i+1)
  kBackdrop = 2,      // strips of a drifting or fixed layer, each piece 256 wide from x 0
  kProp = 3,          // single props of a listed layer, each around its own origin
  kClearScene = 4,    // drawn only by the stage-clear scene
};

// One model table (or single model word) of a stage. Entry i shows the table's own model
// (i / period) * run + (i % period) % run, so the models repeat inside each period after the
// first `run` entries; the load prepares the entries with i % period < prepareRun (a model that
// a table lists again is prepared again unless the table says otherwise).
struct StageModelTable {
  int16_t count;
  int16_t period;
  int16_t run;
  int16_t single;     // 1: a single model word, not a table
  StageModelUse use;
  int16_t frames;     // frames of an animated table (frame f, strip i at entry f x strips + i)
  int16_t prepareRun;
  const uint32_t* offsets;  // byte offsets into POL_Snn, `count` of them
};

constexpr int kStageModelTablesMax = 11;
// Entries of all of a stage's tables together, at most.
constexpr int kStageModelEntriesMax = 264;
constexpr int kStageTextureRowsMax = 153;

struct StageFile {
  const char* packPath;      // "cdrom0:\TELVO\ETC00\STGnnn.BIN;1"
  const char* modelPath;     // "cdrom0:\TELVO\STG\BIN\POL_Snn.BIN;1"
  const char* texturePath;   // "cdrom0:\TELVO\STG\BIN\STGnnn.BIN;1"
  PackEntry entries[2];
  PackName names[3];         // POL_Snn, STGnnn, STGnnn_LS
  int tableCount;
  std::array<StageModelTable, kStageModelTablesMax> tables;
  int textureRows;           // rows before the all-zero end row
  const TavTexEntry* textures;
};

extern const StageFile StageFiles[kStages];

// The distinct models of a table (the number the disc holds for it).
int StageTableModels(const StageModelTable& table);
// Offsets are slots of this size, one per distinct model, in table order.
constexpr uint32_t kStageModelSlot = 0x2000;
