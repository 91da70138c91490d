/*
 * Maps disc paths to host paths and does the file work around writing a disc. Failures come back
 * as false with a message in `error`, not as exceptions from the checked calls.
 */
#include "tools/mkdisc/host_files.h"

#include <fstream>
#include <system_error>

namespace mkdisc {

namespace fs = std::filesystem;

// `disc_path` must not begin with a backslash: it would become an absolute path and replace
// `root`.
fs::path HostPath(const fs::path& root, const std::string& disc_path) {
  std::string rel = disc_path;
  for (char& c : rel)
    if (c == '\\') c = '/';
  return root / fs::path(rel);
}

bool WriteHostFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the buffer, so a full disk may show up just here; the stream is tested again
  // afterwards.
  if (out) out.close();
  if (!out) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool ParentExists(const fs::path& target, std::string* error) {
  std::error_code ec;
  // Made absolute first, since a bare name such as "out" has an empty parent.
  const fs::path parent = fs::absolute(target, ec).parent_path();
  if (ec || !fs::is_directory(parent, ec)) {
    *error = "the directory " + parent.string() + " for " + target.string() + " does not exist";
    return false;
  }
  return true;
}

// Sets a name beside the target and clears it, but creates nothing; a staging path that doesn't
// exist is no error.
bool PrepareStaging(const fs::path& target, fs::path* staging, std::string* error) {
  std::error_code ec;
  *staging = target;
  *staging += ".mkdisc-new";
  // A staging path is this tool's own: a leftover of an interrupted run goes.
  fs::remove_all(*staging, ec);
  if (ec) {
    *error = "cannot remove the leftover " + staging->string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace mkdisc
