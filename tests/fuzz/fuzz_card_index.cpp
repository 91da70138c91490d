// The card store's index file: a card opened over a folder holding it, then listed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/card/store.h"
#include "tests/fuzz/fuzz_support.h"

// Each input becomes the index of a fresh temporary folder, and whatever the root listing yields
// is listed and looked up again by path, so names made up by the index reach those calls too. The
// folder is removed afterwards, leaving nothing for the next run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  char dir[] = "/tmp/fuzz-card-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  const std::string index = std::string(dir) + "/.card-index";
  if (FILE* f = std::fopen(index.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  if (auto card = card::Card::Open(dir)) {
    std::vector<card::Entry> entries;
    card->List("/", "*", &entries);
    for (const card::Entry& e : entries) {
      // Following these would only walk back to folders already covered.
      if (e.name == "." || e.name == "..") continue;
      std::vector<card::Entry> inner;
      card->List("/" + e.name, "*", &inner);
      card::Entry st;
      card->Stat("/" + e.name, &st);
    }
    card->FreeClusters();
  }
  std::filesystem::remove_all(dir);
  return 0;
}
