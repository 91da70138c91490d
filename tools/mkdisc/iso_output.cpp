/*
 * Turns a DiscTree into one ISO 9660 image through libisofs and swaps it in under the requested
 * name. WriteIso checks the target, has an IsoSession build the image in memory and stream it to a
 * staging file beside the target, then renames that file over the target. Within a session Build
 * must succeed before Write, because Write uses the image and options that Build creates. Every
 * failing step fills `error` and returns false, and the callers pass that on unchanged.
 */
#include "tools/mkdisc/iso_output.h"

// The burn_source interface comes from this header (no libburn here).
#define LIBISOFS_WITHOUT_LIBBURN 1
#include <libisofs/libisofs.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "tools/mkdisc/host_files.h"

namespace mkdisc {

namespace fs = std::filesystem;

// Also the mark by which IsOurImage knows an earlier image, so after a change of this name images
// written before are refused as targets. The volume descriptor holds at most 32 characters of it.
const char kVolumeId[] = "DUDOVA_SAMPLE";

namespace {

// ISO 9660 keeps its first 16 sectors free, so the primary volume descriptor starts at byte 16 x
// 2048 = 32768. The volume name is a field of 32 characters at byte 40 of that sector.
constexpr size_t kSector = 2048;
constexpr size_t kPvdOffset = 16 * kSector;
constexpr size_t kVolumeIdOffset = 40;
constexpr size_t kVolumeIdSize = 32;
// 2000-01-01 00:00:00 UTC: every time stamp of the image.
constexpr time_t kDiscTime = 946684800;
// Not const, because the libisofs call that takes it wants a plain char pointer.
char kVolumeUuid[] = "2000010100000000";

// A file that cannot be opened or that ends before byte 34816 fails at the read and counts as
// foreign. Otherwise the sector must start with type 1 and the standard's "CD001" mark before its
// name is compared.
bool IsOurImage(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> pvd(kSector);
  in.seekg(std::streamoff(kPvdOffset));
  if (!in.read(pvd.data(), std::streamsize(pvd.size()))) return false;
  if (pvd[0] != 1 || std::memcmp(pvd.data() + 1, "CD001", 5) != 0) return false;
  std::string id(pvd.data() + kVolumeIdOffset, kVolumeIdSize);
  // The field is padded with spaces: the 13 characters of our name are followed by 19 of them. For
  // an all-blank field the search gives npos, npos + 1 is 0, and the whole string is erased.
  id.erase(id.find_last_not_of(' ') + 1);
  return id == kVolumeId;
}

std::string IsoError(const char* what, int code) {
  return std::string(what) + " failed (libisofs " + std::to_string(code) + ")";
}

// One libisofs session: the library, the image and the write options, released in order.
class IsoSession {
 public:
  IsoSession() { ok_ = iso_init() >= 0; }
  // Options and image go before iso_finish, which shuts the library down. The null checks cover a
  // Build that stopped early, and iso_finish is called only after a successful iso_init.
  ~IsoSession() {
    if (opts_ != nullptr) iso_write_opts_free(opts_);
    if (image_ != nullptr) iso_image_unref(image_);
    if (ok_) iso_finish();
  }
  // A copy would release the same libisofs objects a second time.
  IsoSession(const IsoSession&) = delete;
  IsoSession& operator=(const IsoSession&) = delete;

  // To be called once per session and before Write; after a false return the session is fit only
  // for destruction.
  bool Build(const DiscTree& tree, std::string* error);
  bool Write(const fs::path& path, std::string* error);

 private:
  bool AddFile(IsoDir* dir, const std::string& name, const std::vector<uint8_t>& bytes,
               std::string* error);
  bool ok_ = false;
  IsoImage* image_ = nullptr;
  IsoWriteOpts* opts_ = nullptr;
};

void FixTimes(IsoNode* node) {
  iso_node_set_mtime(node, kDiscTime);
  iso_node_set_atime(node, kDiscTime);
  iso_node_set_ctime(node, kDiscTime);
}

bool IsoSession::AddFile(IsoDir* dir, const std::string& name, const std::vector<uint8_t>& bytes,
                         std::string* error) {
  // The stream owns a malloc'd copy of the bytes.
  auto* copy = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  // An empty file asks for one byte, since malloc(0) may return null and would then look like lack
  // of memory.
  if (copy == nullptr) {
    *error = "out of memory for " + name;
    return false;
  }
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  IsoStream* stream = nullptr;
  int r = iso_memory_stream_new(copy, bytes.size(), &stream);
  if (r < 0) {
    // No stream exists yet to own the copy, so it is freed here. Once the stream exists, dropping
    // the stream reference frees the copy too.
    std::free(copy);
    *error = IsoError("a memory stream", r);
    return false;
  }
  IsoFile* file = nullptr;
  r = iso_image_add_new_file(image_, dir, name.c_str(), stream, &file);
  // On success the new file node takes over the stream reference, so only the failure path drops
  // it.
  if (r < 0) {
    iso_stream_unref(stream);
    *error = IsoError(("adding " + name).c_str(), r);
    return false;
  }
  FixTimes(reinterpret_cast<IsoNode*>(file));
  return true;
}

bool IsoSession::Build(const DiscTree& tree, std::string* error) {
  if (!ok_) {
    *error = "libisofs did not start";
    return false;
  }
  int r = iso_image_new(kVolumeId, &image_);
  if (r < 0) {
    *error = IsoError("iso_image_new", r);
    return false;
  }
  iso_image_set_volume_id(image_, kVolumeId);
  // Maps a disc path to its libisofs directory, with the empty path for the root. Directories()
  // has to list a parent before its children, since looking up a path not yet entered would give a
  // null parent.
  std::map<std::string, IsoDir*> dirs = {{"", iso_image_get_root(image_)}};
  FixTimes(reinterpret_cast<IsoNode*>(dirs[""]));
  for (const std::string& path : tree.Directories()) {
    // For "A\B\C" the parent key is "A\B" and the new node is named "C"; a path without a
    // backslash hangs under the root.
    const size_t cut = path.rfind('\\');
    IsoDir* parent = dirs[cut == std::string::npos ? "" : path.substr(0, cut)];
    IsoDir* dir = nullptr;
    r = iso_image_add_new_dir(image_, parent, SplitDiscPath(path).back().c_str(), &dir);
    if (r < 0) {
      *error = IsoError(("adding " + path).c_str(), r);
      return false;
    }
    FixTimes(reinterpret_cast<IsoNode*>(dir));
    dirs[path] = dir;
  }
  for (const auto& [path, bytes] : tree.Files()) {
    const size_t cut = path.rfind('\\');
    IsoDir* parent = dirs[cut == std::string::npos ? "" : path.substr(0, cut)];
    if (!AddFile(parent, SplitDiscPath(path).back(), bytes, error)) return false;
  }
  r = iso_write_opts_new(&opts_, 0);
  if (r < 0) {
    *error = IsoError("iso_write_opts_new", r);
    return false;
  }
  iso_write_opts_set_iso_level(opts_, 2);
  iso_write_opts_set_rockridge(opts_, 0);
  // Mode 2 makes libisofs write the default time stamp set on the next line in place of the nodes'
  // own times; GMT then keeps the host's time zone out of the image.
  iso_write_opts_set_replace_timestamps(opts_, 2);
  iso_write_opts_set_default_timestamp(opts_, kDiscTime);
  iso_write_opts_set_always_gmt(opts_, 1);
  iso_write_opts_set_pvd_times(opts_, kDiscTime, kDiscTime, 0, 0, kVolumeUuid);
  return true;
}

bool IsoSession::Write(const fs::path& path, std::string* error) {
  burn_source* source = nullptr;
  int r = iso_image_create_burn_source(image_, opts_, &source);
  if (r < 0) {
    *error = IsoError("iso_image_create_burn_source", r);
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<unsigned char> sector(kSector);
  bool ok = bool(out);
  while (ok) {
    // read_xt gives the number of bytes produced, 0 at the end of the image and a negative value
    // on an error, so only 0 ends the loop as a success.
    const int n = source->read_xt(source, sector.data(), int(kSector));
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    out.write(reinterpret_cast<const char*>(sector.data()), n);
    ok = bool(out);
  }
  // An abandoned source is cancelled first, then its data is released, and the struct itself is
  // freed last. This also runs when the output file could not be opened and nothing was read.
  if (!ok) source->cancel(source);
  source->free_data(source);
  std::free(source);
  // Closing flushes the last buffered bytes, so a full disk may show up only here; the stream is
  // therefore tested after the close.
  if (ok) out.close();
  if (!ok || !out) {
    *error = "cannot write the image " + path.string();
    return false;
  }
  return true;
}

}  // namespace

bool CheckIsoTarget(const std::string& file, std::string* error) {
  if (file.empty()) {
    *error = "no image file given";
    return false;
  }
  std::error_code ec;
  // Links are not followed: a symbolic link, even a dangling one, is neither "not found" nor a
  // regular file and is refused.
  const fs::file_status status = fs::symlink_status(file, ec);
  if (status.type() == fs::file_type::not_found) return ParentExists(file, error);
  if (status.type() != fs::file_type::regular || !IsOurImage(file)) {
    *error = file + " exists and is not an earlier sample-disc image: give a new file name";
    return false;
  }
  return true;
}

bool WriteIso(const DiscTree& tree, const std::string& file, std::string* error) {
  if (!CheckIsoTarget(file, error)) return false;
  fs::path staging;
  if (!PrepareStaging(file, &staging, error)) return false;
  {
    // The inner block ends the session, and with it the library's use of the tree's data, before
    // the rename.
    IsoSession session;
    if (!session.Build(tree, error) || !session.Write(staging, error)) {
      std::error_code ec;
      // Removes the partial image; the result goes to a local code, so the message from Build or
      // Write stays in `error`.
      fs::remove(staging, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(staging, file, ec);
  if (ec) {
    *error = "cannot move " + staging.string() + " to " + file + ": " + ec.message();
    // The message is composed before this call, because remove overwrites `ec`.
    fs::remove(staging, ec);
    return false;
  }
  return true;
}

}  // namespace mkdisc
