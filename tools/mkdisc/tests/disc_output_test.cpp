// Writing the sample disc: the tree and the ISO image read back through the machine's disc with
// the same files and bytes, the same bytes on every run, and the targets it refuses (a refused
// write leaves everything as it was).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/disc/image.h"
#include "tools/mkdisc/iso_output.h"
#include "tools/mkdisc/tests/disc_fixture.h"
#include "tools/mkdisc/tree_output.h"

namespace {

namespace fs = std::filesystem;
using mkdisctest::SampleDisc;
using mkdisctest::Scratch;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Missing parent directories are made first. The stream is a temporary, so the file is flushed and
// closed when the statement ends, and the next call sees all of it.
void WriteHost(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Every host entry under a directory, relative, sorted.
std::vector<std::string> Listing(const fs::path& root) {
  std::vector<std::string> out;
  // A missing root lists as empty. The sort below is needed because the directory iterator gives
  // no fixed order and the lists are compared whole.
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out.push_back(e.path().lexically_relative(root).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

// A disc opened on the machine's side holds exactly the tree's files with their bytes.
void ExpectSameDisc(const std::string& root) {
  std::string error;
  std::unique_ptr<disc::Image> image = disc::Image::Open(root, &error);
  ASSERT_NE(image, nullptr) << error;
  // Equal counts, together with every file of the tree being found below, leave no room for an
  // extra file on the disc.
  EXPECT_EQ(image->Entries().size(), SampleDisc().Files().size());
  for (const auto& [path, bytes] : SampleDisc().Files()) {
    const disc::Entry* e = image->Find("cdrom0:\\" + path + ";1");
    ASSERT_NE(e, nullptr) << path;
    ASSERT_EQ(e->size, bytes.size()) << path;
    // Reads go by whole 2048-byte sectors, so the size is rounded up: 3 bytes take one sector,
    // 2049 take two. The padding is cut off again before the comparison.
    std::vector<uint8_t> read((e->size + 2047) / 2048 * 2048);
    ASSERT_TRUE(image->ReadSectors(e->lsn, uint32_t(read.size() / 2048), read.data())) << path;
    read.resize(e->size);
    EXPECT_TRUE(read == bytes) << path;
  }
}

TEST(SampleDiscOutput, TreeReadsBackThroughTheDisc) { ExpectSameDisc(mkdisctest::SampleTree()); }

TEST(SampleDiscOutput, IsoImageMountsWithTheSameFilesAndIsTheSameEveryRun) {
  const fs::path a = Scratch() / "a.iso", b = Scratch() / "b.iso";
  std::string error;
  ASSERT_TRUE(mkdisc::WriteIso(SampleDisc(), a.string(), &error)) << error;
  // The second image comes from a freshly built tree, not the cached one, so equal bytes cover the
  // building as well as the writing.
  ASSERT_TRUE(mkdisc::WriteIso(mkdisc::BuildSampleDisc(), b.string(), &error)) << error;
  ExpectSameDisc(a.string());
  EXPECT_TRUE(ReadHost(a) == ReadHost(b)) << "two runs give identical images";
  // An earlier image is replaced.
  ASSERT_TRUE(mkdisc::WriteIso(SampleDisc(), a.string(), &error)) << error;
  EXPECT_FALSE(fs::exists(a.string() + ".mkdisc-new"));
  fs::remove(a);
  fs::remove(b);
}

mkdisc::DiscTree SmallDisc() {
  mkdisc::DiscTree t;
  t.Add("TELVO\\ETC\\A.BIN", {1, 2, 3});
  t.Add("MODULES\\B.IRX", {4});
  return t;
}

TEST(SampleDiscOutput, TreeTargetsAreRefusedOrTaken) {
  const mkdisc::DiscTree small = SmallDisc();
  // Each `make` brings the target into its starting state before the first listing is taken, and
  // `taken` says whether WriteTree must accept that state.
  const struct {
    const char* name;
    void (*make)(const fs::path& target);
    bool taken;
  } cases[] = {
      {"new", [](const fs::path&) {}, true},
      {"empty", [](const fs::path& t) { fs::create_directories(t); }, true},
      {"earlier disc", [](const fs::path& t) { WriteHost(t / "TELVO/ETC/A.BIN", "old"); }, true},
      {"leftover staging", [](const fs::path& t) { WriteHost(t.string() + ".mkdisc-new/X", "x"); }, true},
      {"foreign file", [](const fs::path& t) { WriteHost(t / "TELVO/NOTES.TXT", "mine"); }, false},
      {"foreign directory", [](const fs::path& t) { fs::create_directories(t / "HOME"); }, false},
      {"a file", [](const fs::path& t) { WriteHost(t, "plain"); }, false},
      {"no parent", [](const fs::path&) {}, false},
  };
  for (const auto& c : cases) {
    const fs::path base = Scratch() / "targets";
    fs::remove_all(base);
    fs::create_directories(base);
    const fs::path target =
        std::string(c.name) == "no parent" ? base / "missing" / "disc" : base / "disc";
    c.make(target);
    const std::vector<std::string> before = Listing(base);
    std::string error;
    const bool ok = mkdisc::WriteTree(small, target.string(), &error);
    EXPECT_EQ(ok, c.taken) << c.name << ": " << error;
    if (ok) {
      // The list is exact: SmallDisc's two files and the three directories above them, with
      // nothing left of what stood there before.
      EXPECT_EQ(Listing(target), (std::vector<std::string>{"MODULES", "MODULES/B.IRX", "TELVO",
                                                           "TELVO/ETC", "TELVO/ETC/A.BIN"}))
          << c.name;
      EXPECT_EQ(ReadHost(target / "TELVO/ETC/A.BIN"), (std::vector<uint8_t>{1, 2, 3})) << c.name;
      EXPECT_FALSE(fs::exists(target.string() + ".mkdisc-new")) << c.name;
    } else {
      EXPECT_FALSE(error.empty()) << c.name;
      // The base is listed, not the target, so a staging directory left beside the target would
      // show up too.
      EXPECT_EQ(Listing(base), before) << c.name << ": nothing written";
    }
  }
  fs::remove_all(Scratch() / "targets");
}

TEST(SampleDiscOutput, IsoTargetsOtherThanAnEarlierImageAreRefused) {
  const fs::path base = Scratch() / "iso_targets";
  fs::create_directories(base);
  const fs::path plain = base / "plain.iso";
  // The text runs past byte 32768 (16 sectors of 2048), where an ISO 9660 image has its first
  // volume descriptor, so the file is long enough to reach that place but holds no descriptor
  // there.
  WriteHost(plain, std::string(40000, 'x'));
  fs::create_directories(base / "dir.iso");
  std::string error;
  for (const fs::path& p : {plain, base / "dir.iso", base / "missing" / "x.iso"}) {
    const std::vector<std::string> before = Listing(base);
    EXPECT_FALSE(mkdisc::WriteIso(SmallDisc(), p.string(), &error)) << p;
    EXPECT_FALSE(error.empty()) << p;
    EXPECT_EQ(Listing(base), before) << p << ": nothing written";
  }
  // The listings hold names only, so the length is what shows that the refused file was not cut
  // short.
  EXPECT_EQ(ReadHost(plain).size(), 40000u);
  fs::remove_all(base);
}

#ifdef MKDISC_PROGRAM
TEST(SampleDiscOutput, ProgramExitsNonZeroOnABadTargetAndWritesNothing) {
  const fs::path base = Scratch() / "program";
  fs::create_directories(base);
  WriteHost(base / "taken/OWN.TXT", "mine");
  const struct {
    std::string args;
    // The exit code expected: 1 for a target that is refused, 2 for arguments that do not make a
    // valid command.
    int status;
  } cases[] = {
      {(base / "taken").string(), 1},
      {(base / "missing/disc").string(), 1},
      {"", 2},
      {"--iso", 2},
      {"--bogus " + (base / "x").string(), 2},
  };
  for (const auto& c : cases) {
    const std::string command = std::string(MKDISC_PROGRAM) + " " + c.args + " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code itself: on Linux an exit with 1 arrives
    // as 256, and WEXITSTATUS takes the 1 out of it.
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.args;
    EXPECT_EQ(Listing(base), (std::vector<std::string>{"taken", "taken/OWN.TXT"})) << c.args;
  }
  fs::remove_all(base);
}
#endif

}  // namespace

// The environment is registered before the tests run, so that the scratch directory goes at the
// end with whatever trees and images are still in it.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new mkdisctest::ScratchEnvironment);
  return RUN_ALL_TESTS();
}
