// Test helpers: a fresh host directory per test for the card store, and small host-file tools.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/card/store.h"
#include "platform/core/hardware.h"
#include "platform/core/machine.h"

namespace card_test {

class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && base[0] ? base : "/tmp") + "/card-test-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    const char* made = mkdtemp(buf.data());
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& sub) const { return path_ + "/" + sub; }

 private:
  std::string path_;
};

inline std::vector<uint8_t> ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool HostExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
  return v;
}

// Port 0 holds a fresh card in its own temporary directory.
class CardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    card::ResetPorts();
    card::SetStoreDirectory(dir_ / "card0");
    ASSERT_NE(card::CardAt(0), nullptr);
  }
  void TearDown() override { card::ResetPorts(); }
  card::Card& Card0() { return *card::CardAt(0); }

  TempDir dir_;
};

// A card test on a machine run: a disc holding the card modules' files, and the body run on the
// main CPU after the modules it names are loaded ("DBCMAN", "MC2_S1", "MCMAN", "MCSERV").
class MachineCardTest : public CardTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void InMachine(const std::vector<std::string>& modules, std::function<void()> body);
  // The same for a body that may halt: how the run ended, unchecked.
  platform::RunResult RunInMachine(const std::vector<std::string>& modules,
                                   std::function<void()> body);
  // The I/O processor thread of that priority and its wait (kWaitNone when none is found).
  static int IopThreadWait(int priority);
  // Lets `ticks` of virtual time pass on the calling main-CPU thread.
  static void Pass(platform::Ticks ticks);
};

}  // namespace card_test
