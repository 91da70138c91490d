// Start-up of the QDX core library.
#include "racer/qdx/qdx_core.h"

#include "platform/core/console.h"
#include "racer/qdx/qdx_file.h"
#include "racer/qdx/qdx_math.h"
#include "racer/qdx/qdx_mem.h"
#include "racer/qdx/qdx_rand.h"
#include "racer/qdx/qdx_spr.h"

namespace {

// The banner prints these with %02x, so each is written with its decimal digits in hex: twelve has
// to be 0x12 to print as 12, while a plain 12 would print as 0c.
constexpr unsigned kYear = 0x03;
constexpr unsigned kMonth = 0x09;
constexpr unsigned kDay = 0x09;
constexpr unsigned kRelease = 0x01;

}  // namespace

void QdxCore_Init() {
  QdxRand_Seed(kQdxRandSeed);
  QdxFile_Init();
  QdxMem_Init();
  QdxSpr_Init();
  QdxSpr_InitDma();
  QdxMath_InitSin();
  platform::Printf("QDX Core Library [20%02x/%02x/%02x - Release %02x] Initialized.\n", kYear, kMonth,
                   kDay, kRelease);
}
