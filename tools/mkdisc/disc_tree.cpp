/*
 * Checks disc paths and keeps the files in a map sorted by path. Add splits a path at its
 * backslashes, tests the parts and then stores the bytes, so Files, Find and Directories work on
 * valid paths. DiscPathOf turns a game path into this form but doesn't check it.
 */
#include "tools/mkdisc/disc_tree.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace mkdisc {
namespace {

// The dot and the extension count towards this length.
constexpr size_t kMaxPart = 31;

bool ValidPart(const std::string& part) {
  if (part.empty() || part.size() > kMaxPart) return false;
  // A dot may end a part but not begin it: "A." passes, ".A" and "A.B.C" fail.
  if (std::count(part.begin(), part.end(), '.') > 1 || part.front() == '.') return false;
  return std::all_of(part.begin(), part.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  });
}

}  // namespace

std::string DiscPathOf(const std::string& game_path) {
  std::string p = game_path;
  if (p.rfind("cdrom0:", 0) == 0) p.erase(0, 7);
  while (!p.empty() && p.front() == '\\') p.erase(0, 1);
  const size_t version = p.rfind(';');
  if (version != std::string::npos) p.erase(version);
  return p;
}

std::vector<std::string> SplitDiscPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t at = path.find('\\', from);
    // Empty parts are kept, so ValidDiscPath refuses "", "A\" and "A\\B".
    parts.push_back(path.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

bool ValidDiscPath(const std::string& path) {
  const std::vector<std::string> parts = SplitDiscPath(path);
  return std::all_of(parts.begin(), parts.end(), ValidPart);
}

void DiscTree::Add(const std::string& path, std::vector<uint8_t> bytes) {
  if (!ValidDiscPath(path)) throw std::invalid_argument("bad disc path \"" + path + "\"");
  // emplace doesn't replace an existing entry, so the first file stays in the tree when this
  // throws.
  if (!files_.emplace(path, std::move(bytes)).second)
    throw std::invalid_argument("disc path \"" + path + "\" given twice");
}

const std::vector<uint8_t>* DiscTree::Find(const std::string& path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

std::vector<std::string> DiscTree::Directories() const {
  std::set<std::string> dirs;
  // Each backslash ends one directory: "A\B\C.BIN" gives "A" and "A\B". The set removes repeats,
  // and the root isn't listed.
  for (const auto& [path, bytes] : files_)
    for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
      dirs.insert(path.substr(0, at));
  // Set order puts "A" before "A\B": parents come first.
  return {dirs.begin(), dirs.end()};
}

uint64_t DiscTree::TotalBytes() const {
  uint64_t n = 0;
  for (const auto& [path, bytes] : files_) n += bytes.size();
  return n;
}

}  // namespace mkdisc
