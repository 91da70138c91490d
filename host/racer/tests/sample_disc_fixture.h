// The racer's tests that boot it whole: the sample disc written to a directory of their own and
// mounted, and the card store in the same directory, both gone with the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/card/store.h"
#include "platform/core/tests/temp_dir.h"
#include "platform/disc/drive.h"
#include "platform/pad/pad.h"
#include "platform/pad/script.h"
#include "tools/mkdisc/sample_disc.h"
#include "tools/mkdisc/tree_output.h"

namespace racertest {

class SampleDiscTest : public ::testing::Test {
 protected:
  explicit SampleDiscTest(const std::string& tag) : dir_(tag) {}
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(mkdisc::WriteTree(mkdisc::BuildSampleDisc(), dir_ / "disc", &error)) << error;
    ASSERT_TRUE(disc::Mount(dir_ / "disc", &error)) << error;
    card::ResetPorts();
    card::SetStoreDirectory(dir_ / "card");
  }
  void TearDown() override {
    pad::SetScript(pad::Script{});
    card::ResetPorts();
  }
  platform_test::TempDir dir_;
};

}  // namespace racertest
