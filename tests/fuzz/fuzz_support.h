// What every fuzz harness shares: a halt that ends the input instead of the process, fresh
// emulated memory for each input, and the input copied into a heap block the way a loader
// reads a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

// Clears emulated memory and installs the halt handler. Call at the start of every input.
void Begin();
// Runs `body`; a platform::Halt inside it (a loader refusing damaged data with its message)
// ends the body and counts as handled. Returns false when the body halted.
bool Guard(const std::function<void()>& body);
// Copies the input into a new ee::Malloc block of exactly its size (at least one byte) and
// gives the block's host pointer.
uint8_t* LoadIntoMemory(const uint8_t* data, size_t size);
// The message of the last halt, for the regression tests that replay an input.
const std::string& LastHalt();

// Inputs larger than this are skipped: the loaders' files are far smaller, and a big input
// only slows the search down.
constexpr size_t kMaxInput = 1u << 20;

}  // namespace fuzz
