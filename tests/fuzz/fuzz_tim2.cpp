// TIM2 pictures made into textures, with the file's size known.
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/qdx/rhm/rhm_tim2.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  fuzz::Guard([&] {
    const uint8_t* file = fuzz::LoadIntoMemory(data, size);
    for (int32_t picture = 0; picture < 2; ++picture) {
      RhmTexture* tex = nullptr;
      if (RhmTex_CreateFromTim2(&tex, file, picture, 0, uint32_t(size)) == 0 && tex)
        RhmTex_Release(tex);
    }
  });
  return 0;
}
