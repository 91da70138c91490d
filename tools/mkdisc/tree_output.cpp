/*
 * Writes a disc tree to a host directory, but only where the target is new, empty or holds nothing
 * except paths of the same tree. That check comes first and changes nothing on the host. The files
 * then go into a staging directory, and the old target is removed only when the staging is
 * complete, just before it is renamed into place.
 */
#include "tools/mkdisc/tree_output.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "tools/mkdisc/host_files.h"

namespace mkdisc {

namespace fs = std::filesystem;

namespace {

// The tree's paths are relative and use backslashes, so TELVO/ETC/A.BIN under the root becomes
// TELVO\ETC\A.BIN, which Find can look up.
std::string DiscPathOf(const fs::path& root, const fs::path& host) {
  std::string rel = host.lexically_relative(root).generic_string();
  for (char& c : rel)
    if (c == '/') c = '\\';
  return rel;
}

}  // namespace

bool CheckTreeTarget(const DiscTree& tree, const std::string& target, std::string* error) {
  if (target.empty()) {
    *error = "no target directory given";
    return false;
  }
  std::error_code ec;
  // symlink_status does not follow links, so a link to a directory is refused just as a plain file
  // is.
  const fs::file_status status = fs::symlink_status(target, ec);
  if (status.type() == fs::file_type::not_found) return ParentExists(target, error);
  if (status.type() != fs::file_type::directory) {
    *error = target + " exists and is not a directory";
    return false;
  }
  const std::vector<std::string> dirs = tree.Directories();
  const std::set<std::string> known_dirs(dirs.begin(), dirs.end());
  fs::recursive_directory_iterator it(target, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string path = DiscPathOf(target, it->path());
    const fs::file_type type = it->symlink_status(ec).type();
    const bool ours = (type == fs::file_type::regular && tree.Find(path) != nullptr) ||
                      (type == fs::file_type::directory && known_dirs.count(path) != 0);
    if (!ours) {
      *error = target + " holds " + it->path().lexically_relative(target).generic_string() +
               ", which is not part of the sample disc: give a new or empty directory, or one"
               " that holds an earlier sample disc";
      return false;
    }
  }
  if (ec) {
    *error = "cannot list " + target + ": " + ec.message();
    return false;
  }
  return true;
}

bool WriteTree(const DiscTree& tree, const std::string& target, std::string* error) {
  if (!CheckTreeTarget(tree, target, error)) return false;
  fs::path staging;
  if (!PrepareStaging(target, &staging, error)) return false;
  std::error_code ec;
  auto fail = [&](const std::string& what) {
    *error = what;
    // This reuses `ec`, which is harmless because callers build their message, with ec.message()
    // in it, before the call.
    fs::remove_all(staging, ec);
    return false;
  };
  if (!fs::create_directory(staging, ec)) return fail("cannot create " + staging.string());
  // create_directory makes one level at a time, so Directories must list a parent before its
  // children.
  for (const std::string& dir : tree.Directories())
    if (!fs::create_directory(HostPath(staging, dir), ec))
      return fail("cannot create " + HostPath(staging, dir).string());
  for (const auto& [path, bytes] : tree.Files())
    if (!WriteHostFile(HostPath(staging, path), bytes, error)) return fail(*error);
  // The target holds nothing but an earlier disc (checked above): it makes way for the new one.
  fs::remove_all(target, ec);
  // Removing a target that does not exist sets no error, so a first write passes here too.
  if (ec) return fail("cannot remove the earlier disc in " + target + ": " + ec.message());
  fs::rename(staging, target, ec);
  if (ec) return fail("cannot move " + staging.string() + " to " + target + ": " + ec.message());
  return true;
}

}  // namespace mkdisc
