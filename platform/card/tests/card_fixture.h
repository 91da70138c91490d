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
#include "platform/core/tests/temp_dir.h"

namespace card_test {

// A fresh directory per test; the card tests check that it was made.
class TempDir : public platform_test::TempDir {
 public:
  TempDir() : platform_test::TempDir("card-test") { EXPECT_FALSE(path().empty()); }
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

  // Port 0's host directory.
  std::string CardDir() const { return dir_ / "card0"; }
  // Port 0's card opened again from its host directory, as the next boot finds it.
  void ReopenCard() {
    card::ResetPorts();
    card::SetStoreDirectory(CardDir());
    EXPECT_NE(card::CardAt(0), nullptr);
  }
  // Copies port 0's host directory to `to` (replacing it), and puts such a copy back as port 0's
  // card (reopened).
  void CopyCard(const std::string& to) {
    card::ResetPorts();
    std::filesystem::remove_all(to);
    std::filesystem::copy(CardDir(), to, std::filesystem::copy_options::recursive);
    ReopenCard();
  }
  void RestoreCard(const std::string& from) {
    card::ResetPorts();
    std::filesystem::remove_all(CardDir());
    std::filesystem::copy(from, CardDir(), std::filesystem::copy_options::recursive);
    ReopenCard();
  }
  // The host steps (card::HostChanges) that `save` makes.
  static int HostChangesOf(const std::function<void()>& save) {
    const int start = card::HostChanges();
    save();
    return card::HostChanges() - start;
  }
  // Puts the card copied to `before` back, runs `save` in a child process killed right after
  // `steps` host steps, and opens the card that the child left, as the next boot finds it.
  void KillSaveAfter(const std::string& before, int steps, const std::function<void()>& save) {
    RestoreCard(before);
    EXPECT_EXIT(
        {
          card::KillAfterHostChanges(steps);
          save();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(card::kKilledExitCode), "");
    ReopenCard();
  }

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
