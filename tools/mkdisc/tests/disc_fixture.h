// The sample disc for the tests: built once per test program, and written once to a temporary
// directory that the test environment removes at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tools/mkdisc/sample_disc.h"
#include "tools/mkdisc/tree_output.h"

namespace mkdisctest {

inline const mkdisc::DiscTree& SampleDisc() {
  static const mkdisc::DiscTree tree = mkdisc::BuildSampleDisc();
  return tree;
}

// A fresh directory under the system's temporary directory, removed by the environment.
inline std::filesystem::path Scratch() {
  static const std::filesystem::path root = [] {
    auto p = std::filesystem::temp_directory_path() / ("mkdisc_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
  }();
  return root;
}

class ScratchEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { std::filesystem::remove_all(Scratch()); }
};

// The sample disc written as a tree (once).
inline std::string SampleTree() {
  static const std::string dir = [] {
    const std::string d = (Scratch() / "disc").string();
    std::string error;
    EXPECT_TRUE(mkdisc::WriteTree(SampleDisc(), d, &error)) << error;
    return d;
  }();
  return dir;
}

}  // namespace mkdisctest
