// Sound bank headers (".hd") in I/O memory: every program record read, checked against a body.
#include <cstring>

#include "platform/core/iop_memory.h"
#include "platform/sound/bank.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  fuzz::Begin();
  iop::ResetMemory();
  fuzz::Guard([&] {
    const uint32_t header = iop::AllocSysMemory(iop::kAllocLow, uint32_t(size ? size : 1));
    if (!header) return;
    if (size) std::memcpy(iop::Translate(header, uint32_t(size)), data, size);
    sound::BankProgram program;
    for (int i = -1; i < 70; ++i) {
      sound::ReadProgram(header, i, &program);
      sound::ReadProgram(header, i, &program, 4096);
    }
  });
  return 0;
}
