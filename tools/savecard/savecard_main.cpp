// savecard DIR: writes a memory card holding the shooter's sample save set into DIR.
#include <cstdio>
#include <string>

#include "tools/savecard/savecard.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: savecard DIR\n");
    return 2;
  }
  std::string error;
  if (!savecard::WriteSaveCard(argv[1], savecard::SampleRecord(), &error)) {
    std::fprintf(stderr, "savecard: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
