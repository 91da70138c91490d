// PAC packs: the unpacked directory read and every entry looked up by its own name.
#include <cstring>
#include <string>

#include "racer/qdx/qdx_pac.h"
#include "racer/qdx/qdx_mem.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  static const bool started = (QdxMem_Init(), true);
  (void)started;
  for (QdxMemStream& s : QdxMemStreams) s = QdxMemStream{};  // streams a halted input left open
  fuzz::Guard([&] {
    QdxPack* pack = QdxPac_OpenUnpacked(fuzz::LoadIntoMemory(data, size), uint32_t(size));
    if (!pack) return;
    QdxPac_Find(pack, "missing", nullptr);
    // The names as the directory holds them (at most 16 bytes, maybe without a terminator).
    for (size_t at = 16; at + 32 <= size && at < 16 + 32 * 64; at += 32) {
      std::string name(reinterpret_cast<const char*>(data + at), strnlen(reinterpret_cast<const char*>(data + at), 16));
      uint32_t got = 0;
      QdxPac_Find(pack, name.c_str(), &got);
    }
    QdxPac_Close(pack);
  });
  return 0;
}
