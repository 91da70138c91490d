// builtin_models DIR: writes DIR/clear_models.h and DIR/clear_models.cpp (shooter/data), the
// stage-clear scene's built-in model objects (the shadow and the timer digits 0-9) as word
// arrays of fixed sizes, so that the program's table of built-in models is constant data.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/mkdisc/builtin_models.h"

namespace {

struct Image {
  std::string name;
  std::vector<uint8_t> bytes;
};

constexpr const char* kBanner =
    "// Written by tools/mkdisc's builtin_models program (do not edit): the stage-clear scene's\n"
    "// built-in model objects in the render library's object layout, the shadow (a dark disc of\n"
    "// radius 1 on y 0) and the timer digits 0-9 (seven-segment bars 14 wide and 24 high facing +z).\n";

bool Write(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: builtin_models DIR\n");
    return 2;
  }
  std::vector<Image> images = {{"ClearShadowWords", mkdisc::ClearShadowObject()}};
  for (int d = 0; d < 10; ++d) images.push_back({"TimerDigit" + std::to_string(d) + "Words", mkdisc::TimerDigitObject(d)});
  std::string h = std::string(kBanner) + "#pragma once\n\n#include <cstdint>\n\n";
  std::string c = std::string(kBanner) + "#include \"shooter/data/clear_models.h\"\n";
  for (const Image& im : images) {
    const size_t words = im.bytes.size() / 4;
    h += "extern const uint32_t " + im.name + "[" + std::to_string(words) + "];\n";
    c += "\nalignas(16) const uint32_t " + im.name + "[" + std::to_string(words) + "] = {";
    for (size_t i = 0; i < words; ++i) {
      uint32_t w;
      std::memcpy(&w, im.bytes.data() + 4 * i, 4);
      char word[16];
      std::snprintf(word, sizeof word, "0x%08x,", w);
      c += (i % 6 == 0 ? "\n    " : " ") + std::string(word);
    }
    c += "\n};\n";
  }
  const std::string dir = argv[1];
  if (!Write(dir + "/clear_models.h", h) || !Write(dir + "/clear_models.cpp", c)) {
    std::fprintf(stderr, "builtin_models: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
