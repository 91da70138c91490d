/*
 * Builds a list of files from a host directory or an ISO image and answers path lookups and sector
 * reads from it. Open picks the loader, which fills the entries in sector order and sets the
 * sector count; only then is the path index built, since it holds positions in that list. Find
 * searches the index by normalised path. ReadSectors hands ISO reads to libcdio, and for a
 * directory pieces the sectors together from the host files that overlap them.
 */
#include "platform/disc/image.h"

#include <cdio/iso9660.h>
#include <cdio/logging.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/console.h"

namespace disc {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Drops a ";digits" version and a trailing '.' from one component.
std::string CleanComponent(std::string_view c) {
  // Only the last ';' is looked at: "A;1" and "A;" both give "A", "A;B" stays whole, and "A;1;2"
  // gives "A;1".
  size_t semi = c.rfind(';');
  if (semi != std::string_view::npos) {
    bool digits = semi + 1 < c.size();
    for (size_t i = semi + 1; i < c.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(c[i]))) digits = false;
    if (digits || semi + 1 == c.size()) c = c.substr(0, semi);
  }
  while (!c.empty() && c.back() == '.') c.remove_suffix(1);
  return Upper(c);
}

// A name a program can spell back: no separator or device mark, no control character, and a
// path that normalises to itself. Other names on an image are left out of the listing.
bool UsableName(std::string_view name) {
  const std::string comp = CleanComponent(name);
  if (comp.empty()) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f) return false;
  }
  // Cleaning once may leave something that cleaning again would change. "A;1;2" becomes "A;1",
  // which normalises to "\A", so no lookup could ever reach it and the name is refused.
  return NormalizePath("\\" + comp) == "\\" + comp;
}

iso9660_t* Iso(void* p) { return static_cast<iso9660_t*>(p); }

// What the image reader reports goes to the run's log, never to standard output; its errors
// do not end the process (the reader's own handler exits on them): the caller sees the failure.
void LogReaderMessage(cdio_log_level_t level, const char message[]) {
  if (level < cdio_loglevel_default || !message) return;
  const char* kind = level >= CDIO_LOG_ERROR ? "error" : level == CDIO_LOG_WARN ? "warning" : "note";
  platform::LogText(std::string("disc image: ") + kind + ": " + message + "\n");
}

void RouteReaderMessages() {
  // The static's initialiser installs the handler once, however many images are opened.
  static const bool routed = (cdio_log_set_handler(LogReaderMessage), true);
  (void)routed;
}

}  // namespace

std::string NormalizePath(std::string_view path) {
  size_t colon = path.rfind(':');
  if (colon != std::string_view::npos) path = path.substr(colon + 1);
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = i;
    while (j < path.size() && path[j] != '\\' && path[j] != '/') ++j;
    if (j > i) {
      std::string c = CleanComponent(path.substr(i, j - i));
      // Trailing dots are stripped from each component, so "." and ".." come back empty and
      // vanish: "\A\..\B" gives "\A\B", not "\B".
      if (!c.empty() && c != ".") out += '\\' + c;
    }
    i = j + 1;
  }
  return out.empty() ? "\\" : out;
}

std::string BaseName(std::string_view path) {
  size_t slash = path.find_last_of("\\/:");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::unique_ptr<Image> Image::Open(const std::string& root, std::string* error) {
  // Owned from the start, so a failed load also runs the destructor, which closes an ISO already
  // opened.
  std::unique_ptr<Image> image(new Image());
  image->root_ = root;
  std::error_code ec;
  bool ok;
  if (fs::is_directory(root, ec)) {
    ok = image->LoadDirectory(error);
  } else if (fs::is_regular_file(root, ec)) {
    ok = image->LoadIso(error);
  } else {
    if (error) *error = "no disc at " + root;
    return nullptr;
  }
  if (!ok) return nullptr;
  image->by_path_.resize(image->entries_.size());
  for (size_t k = 0; k < image->by_path_.size(); ++k) image->by_path_[k] = k;
  // Positions are sorted rather than entries, which must stay in sector order for ReadSectors. The
  // sort is stable, so of two entries with the same path Find returns the one with the lower
  // position.
  std::stable_sort(image->by_path_.begin(), image->by_path_.end(), [&](size_t a, size_t b) {
    return image->entries_[a].path < image->entries_[b].path;
  });
  return image;
}

Image::~Image() {
  if (iso_) iso9660_close(Iso(iso_));
}

void Image::AddEntry(Entry e) { entries_.push_back(std::move(e)); }

bool Image::LoadDirectory(std::string* error) {
  std::vector<Entry> found;
  std::error_code ec;
  fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    if (error) *error = "cannot list " + root_ + ": " + ec.message();
    return false;
  }
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec)) continue;
    fs::path rel = fs::relative(it->path(), root_, ec);
    Entry e;
    e.path = NormalizePath(rel.generic_string());
    e.name = Upper(it->path().filename().string()) + ";1";
    uintmax_t size = it->file_size(ec);
    // Entry holds the size in 32 bits; a larger file is left out rather than listed with a cut-off
    // size.
    if (ec || size > 0xffffffffu) continue;
    e.size = uint32_t(size);
    e.host_path = it->path().string();
    found.push_back(std::move(e));
  }
  // The map follows the upper-case path, so that it does not depend on the host's listing order.
  std::stable_sort(found.begin(), found.end(),
                   [](const Entry& a, const Entry& b) { return a.path < b.path; });
  uint32_t lsn = kFirstFileSector;
  for (size_t k = 0; k < found.size(); ++k) {
    if (k > 0 && found[k].path == found[k - 1].path) continue;  // names equal but for case
    found[k].lsn = lsn;
    // Rounds up to whole sectors: 5000 bytes take 3, so a file at 24 puts the next at 27. An empty
    // file takes none and shares its first sector with the file after it.
    lsn += (found[k].size + kSectorSize - 1) / kSectorSize;
    // Files are added as their sectors are handed out, so the list is already in sector order.
    AddEntry(found[k]);
  }
  sectors_ = lsn;
  return true;
}

bool Image::LoadIso(std::string* error) {
  RouteReaderMessages();
  iso9660_t* iso = iso9660_open(root_.c_str());
  if (!iso) {
    if (error) *error = "not an ISO 9660 image: " + root_;
    return false;
  }
  iso_ = iso;
  std::error_code ec;
  // A partial sector at the end of the image file is not counted.
  sectors_ = uint32_t(fs::file_size(root_, ec) / kSectorSize);
  std::function<void(const std::string&, const std::string&, int)> walk =
      [&](const std::string& iso_dir, const std::string& norm_dir, int depth) {
        // Bounds the recursion, even on an image whose directories lead back to themselves.
        if (depth > 64) return;
        CdioList_t* list = iso9660_ifs_readdir(iso, iso_dir.c_str());
        if (!list) return;
        CdioListNode_t* node;
        _CDIO_LIST_FOREACH(node, list) {
          auto* st = static_cast<iso9660_stat_t*>(_cdio_list_node_data(node));
          std::string name = st->filename;
          // Following these two would walk the same directories again.
          if (name == "." || name == ".." || name.empty()) continue;
          // For a directory this leaves out everything below it as well.
          if (!UsableName(name)) {
            platform::LogText("disc image: left out an entry whose name cannot be opened\n");
            continue;
          }
          std::string comp = CleanComponent(name);
          if (st->type == iso9660_stat_s::_STAT_DIR) {
            // Two spellings go down together: the image's own name, which the next readdir needs,
            // and the cleaned one, which lookups are matched against.
            walk(iso_dir + name + "/", norm_dir + "\\" + comp, depth + 1);
          } else {
            Entry e;
            e.path = norm_dir + "\\" + comp;
            e.name = Upper(name);
            e.lsn = st->lsn;
            e.size = st->size;
            AddEntry(std::move(e));
          }
        }
        iso9660_filelist_free(list);
      };
  walk("/", "", 0);
  // The walk yields directory order; this brings the entries into the same order as a directory
  // root's.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.lsn < b.lsn; });
  return true;
}

const Entry* Image::Find(std::string_view disc_path) const {
  std::string key = NormalizePath(disc_path);
  auto it = std::lower_bound(by_path_.begin(), by_path_.end(), key,
                             [&](size_t k, const std::string& v) { return entries_[k].path < v; });
  // The search stops at the first path not below the key, which may be a different file, so
  // equality is checked here.
  if (it == by_path_.end() || entries_[*it].path != key) return nullptr;
  return &entries_[*it];
}

bool Image::ReadSectors(uint32_t lsn, uint32_t count, uint8_t* out) const {
  // Added in 64 bits: in 32, sector 0xffffffff with a count of 1 would wrap to 0 and pass.
  if (uint64_t(lsn) + count > sectors_) return false;
  if (count == 0) return true;
  size_t bytes = size_t(count) * kSectorSize;
  if (iso_) {
    long got = iso9660_iso_seek_read(Iso(iso_), out, lsn, count);
    // A short read counts as a failure, though part of the buffer may be filled by then.
    if (got < 0 || size_t(got) != bytes) return false;
    return true;
  }
  // Clears the buffer first, so the gap after a file's last byte and sectors without a file read
  // as zeros.
  std::memset(out, 0, bytes);
  uint64_t begin = uint64_t(lsn) * kSectorSize, end = begin + bytes;
  // The first file whose data ends after `begin`.
  auto it = std::upper_bound(entries_.begin(), entries_.end(), begin, [](uint64_t v, const Entry& e) {
    // Entries do not overlap, so their end offsets rise with the list and can be searched. A
    // 5000-byte file at sector 24 ends at byte 54152: a read from sector 26 (byte 53248) starts
    // with it, one from sector 27 (byte 55296) with a later file.
    return v < uint64_t(e.lsn) * kSectorSize + e.size;
  });
  for (; it != entries_.end() && uint64_t(it->lsn) * kSectorSize < end; ++it) {
    uint64_t fbegin = uint64_t(it->lsn) * kSectorSize, fend = fbegin + it->size;
    // Clips the file to the request. Two sectors from 26 cover bytes 53248 to 57344, so that file
    // gives 904 bytes, from its offset 4096.
    uint64_t from = std::max(begin, fbegin), to = std::min(end, fend);
    if (from >= to) continue;
    std::ifstream in(it->host_path, std::ios::binary);
    if (!in) return false;
    in.seekg(std::streamoff(from - fbegin));
    in.read(reinterpret_cast<char*>(out + (from - begin)), std::streamsize(to - from));
    // A host file that has become shorter since the mount fails the read here.
    if (in.gcount() != std::streamsize(to - from)) return false;
  }
  return true;
}

}  // namespace disc
