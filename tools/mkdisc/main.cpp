// mkdisc: writes the sample disc as a directory tree, as an ISO 9660 image, or both.
//
//   mkdisc OUT_DIR            the tree
//   mkdisc --iso FILE         the image
//   mkdisc OUT_DIR --iso FILE both
//
// A target that holds anything but an earlier sample disc is refused and nothing is written.
// Exit status: 0 written, 1 refused or failed, 2 bad arguments.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/mkdisc/iso_output.h"
#include "tools/mkdisc/sample_disc.h"
#include "tools/mkdisc/tree_output.h"

namespace {

int Usage(const char* why) {
  std::fprintf(stderr, "mkdisc: %s\nusage: mkdisc [OUT_DIR] [--iso FILE]\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, iso;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--iso") {
      if (i + 1 >= argc) return Usage("--iso needs a file name");
      iso = argv[++i];
    } else if (a == "--help" || a == "-h") {
      return Usage("writes the sample disc");
    } else if (!a.empty() && a[0] == '-') {
      return Usage(("unknown option " + a).c_str());
    } else if (dir.empty()) {
      dir = a;
    } else {
      return Usage("more than one target directory");
    }
  }
  if (dir.empty() && iso.empty()) return Usage("no target given");
  try {
    const mkdisc::DiscTree tree = mkdisc::BuildSampleDisc();
    std::string error;
    // Both targets are checked before either is written.
    if ((!dir.empty() && !mkdisc::CheckTreeTarget(tree, dir, &error)) ||
        (!iso.empty() && !mkdisc::CheckIsoTarget(iso, &error)) ||
        (!dir.empty() && !mkdisc::WriteTree(tree, dir, &error)) ||
        (!iso.empty() && !mkdisc::WriteIso(tree, iso, &error))) {
      std::fprintf(stderr, "mkdisc: %s\n", error.c_str());
      return 1;
    }
    std::printf("mkdisc: %zu files, %llu bytes%s%s%s%s\n", tree.Files().size(),
                static_cast<unsigned long long>(tree.TotalBytes()), dir.empty() ? "" : " in ",
                dir.c_str(), iso.empty() ? "" : " and the image ", iso.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkdisc: cannot build the disc: %s\n", e.what());
    return 1;
  }
  return 0;
}
