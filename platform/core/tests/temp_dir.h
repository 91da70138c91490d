// A fresh directory under the system's temporary directory ($TMPDIR, else /tmp) for one test or
// fixture, removed with everything in it when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace platform_test {

class TempDir {
 public:
  // `tag` begins the directory's name, so that a leftover names its test.
  explicit TempDir(const std::string& tag = "test") {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string name = (base / (tag + "-XXXXXX")).string();
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back(0);
    if (const char* made = ::mkdtemp(buf.data())) path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Empty when the directory could not be made.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& sub) const { return path_ + "/" + sub; }

 private:
  std::string path_;
};

}  // namespace platform_test
