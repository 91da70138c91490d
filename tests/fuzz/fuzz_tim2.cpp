// TIM2 pictures made into textures, with the file's size known, on a fresh surface list and
// GS memory for every input.
#include "platform/dav/gs_memory.h"
#include "platform/dav/heap.h"
#include "racer/qdx/rhm/rhm_surf.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/qdx/rhm/rhm_tim2.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  dav::ResetHeap();
  fuzz::Guard([&] {
    if (dav::StartGsMemory(0, dav::kGsWords) != 0 || RhmSurf_Init() != 0) return;
    const uint8_t* file = fuzz::LoadIntoMemory(data, size);
    for (int32_t picture = 0; picture < 2; ++picture) {
      RhmTexture* tex = nullptr;
      if (RhmTex_CreateFromTim2(&tex, file, picture, 0, uint32_t(size)) == 0 && tex)
        RhmTex_Release(tex);
    }
  });
  return 0;
}
