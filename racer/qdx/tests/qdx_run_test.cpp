// QDX on a running machine: files and packs read from the machine's disc through the I/O
// processor, and the watchdog that ends a run whose load keeps retrying a missing file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/console.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/disc/drive.h"
#include "racer/qdx/qdx.h"
#include "tools/qdx/pac_writer.h"

namespace qdxtest {
namespace {

platform::RunResult RunOnMachine(std::function<void()> body) {
  return machinetest::RunOnMachine(std::move(body), {}, "racer");
}

// The term i / 251 keeps 2048-byte disc sectors apart. Without it byte 2048 would equal byte 0,
// since 2048 * 3 is a multiple of 256; with it they differ by 8.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 3 + i / 251);
  return v;
}

// Built once and shared, so the pack on the disc and the expected bytes come from the same data.
const std::vector<qdx::PacEntry>& Entries() {
  static const std::vector<qdx::PacEntry> entries = {
      {"CAR01.TM2", Pattern(40000, 1)}, {"car01.mdl", Pattern(100, 2)}, {"GRID.QCP", Pattern(70000, 3)}};
  return entries;
}

class QdxRunTest : public ::testing::Test {
 protected:
  // Writes the disc directory once for the suite; each test mounts and unmounts it. The process id
  // keeps runs at the same time apart, and a directory left under the same id is removed first.
  static void SetUpTestSuite() {
    namespace fs = std::filesystem;
    root_ = new fs::path(fs::temp_directory_path() / ("qdx_disc_" + std::to_string(::getpid())));
    fs::remove_all(*root_);
    fs::create_directories(*root_ / "ZEPT" / "DATA");
    const std::vector<uint8_t> file = qdx::MakePacFile(Entries());
    // The name is in lower case while the opened path is in upper case with ";1", so the disc has
    // to match names without regard to case or version. The stream closes at the end of this
    // function, before the first mount.
    std::ofstream out(*root_ / "ZEPT" / "DATA" / "car01.pac", std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*root_);
    delete root_;
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(disc::Mount(root_->string(), &error)) << error;
  }
  void TearDown() override { disc::Unmount(); }
  static std::filesystem::path* root_;
};
std::filesystem::path* QdxRunTest::root_;

TEST_F(QdxRunTest, APackComesFromTheDisc) {
  const platform::RunResult r = RunOnMachine([] {
    QdxCore_Init();
    QdxPack* pack = QdxPac_Open("cdrom0:\\ZEPT\\DATA\\Car01.pac");
    ASSERT_NE(pack, nullptr);
    for (const qdx::PacEntry& e : Entries()) {
      uint32_t size = 0;
      const uint8_t* p = QdxPac_Find(pack, e.name.c_str(), &size);
      // A failed ASSERT leaves only the lambda, so the checks on the run's result still follow.
      ASSERT_NE(p, nullptr) << e.name;
      EXPECT_EQ(std::vector<uint8_t>(p, p + size), e.data) << e.name;
    }
    QdxPac_Close(pack);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << platform::Summary(r);
  EXPECT_GT(r.time, 0) << "the reads took the drive's time";
}

// The load keeps retrying and does not return, so the line printed after it must not show up in
// the log. The halt message has to hold the path in its fixed form, as the device was asked for
// it.
TEST_F(QdxRunTest, AMissingFileEndsTheRunNamingIt) {
  const platform::RunResult r = RunOnMachine([] {
    QdxCore_Init();
    QdxFile_Load("cdrom0:\\ZEPT\\DATA\\nothere.pac", nullptr);
    platform::Printf("the missing file loaded\n");
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted) << platform::Summary(r);
  EXPECT_NE(r.message.find("cdrom0:\\ZEPT\\DATA\\NOTHERE.PAC;1"), std::string::npos) << r.message;
  EXPECT_EQ(r.log.find("the missing file loaded"), std::string::npos);
}

}  // namespace
}  // namespace qdxtest
