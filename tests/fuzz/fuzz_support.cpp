/*
 * A halt becomes a C++ exception that unwinds to Guard, so Begin must install the handler first.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstring>

#include "platform/core/halt.h"
#include "platform/core/memory.h"

namespace fuzz {
namespace {

struct Halted {};

std::string g_last;

void ThrowHalt(const std::string& message) {
  // Saved before the throw because Halted carries no text.
  g_last = message;
  throw Halted{};
}

}  // namespace

void Begin() {
  ee::ResetMemory();
  platform::SetHaltHandler(ThrowHalt);
  g_last.clear();
}

bool Guard(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const Halted&) {
    // Only Halted stops here; other exceptions leave Guard.
    return false;
  }
}

uint8_t* LoadIntoMemory(const uint8_t* data, size_t size) {
  auto* block = static_cast<uint8_t*>(ee::Malloc(size ? size : 1));
  // Size 0 skips the copy, leaving the one-byte block unwritten.
  if (size) std::memcpy(block, data, size);
  return block;
}

const std::string& LastHalt() { return g_last; }

}  // namespace fuzz
