// savecard DIR: writes a memory card holding the shooter's sample save set into DIR.
// savecard --full DIR: writes a card with too little room left for a new racer save.
#include <cstdio>
#include <string>

#include "tools/savecard/savecard.h"

int main(int argc, char** argv) {
  const bool full = argc == 3 && std::string(argv[1]) == "--full";
  if (argc != 2 && !full) {
    std::fprintf(stderr, "usage: savecard [--full] DIR\n");
    return 2;
  }
  std::string error;
  const bool ok = full ? savecard::WriteFullCard(argv[2], savecard::kFullCardFreeClusters, &error)
                       : savecard::WriteSaveCard(argv[1], savecard::SampleRecord(), &error);
  if (!ok) {
    std::fprintf(stderr, "savecard: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
