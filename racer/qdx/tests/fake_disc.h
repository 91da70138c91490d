// An in-memory disc for the file layer's tests: files by exact path, with scripted failures, and
// a record of the calls made.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "racer/qdx/qdx_file.h"

namespace qdxtest {

struct FakeDisc {
  std::map<std::string, std::vector<uint8_t>> files;
  // Failures to come: opens of any path, size seeks, and reads that stop short.
  int open_failures = 0;
  int seek_failures = 0;
  int short_reads = 0;
  // What was asked of the device.
  std::vector<std::string> opened;  // every open attempt, with the path as given
  int reads = 0;
  int closes = 0;
  int open_now = 0;  // descriptors currently open
};

// Installs a fresh fake disc as the file device and returns it.
FakeDisc& InstallFakeDisc();
// Restores the platform's device.
void RemoveFakeDisc();

}  // namespace qdxtest
