/*
 * Keeps a memory card as a host directory: card files are host files of the same name, and a text
 * index beside them holds what the host does not, such as creation order, attributes and dates.
 * Card::Open loads the index, matches it against the host tree and builds a tree of nodes;
 * operations then look up a node, check the space, change the host and, where entries come or go,
 * save the index. Paths must be resolved with ResolvePath first, since the lookup treats "." and
 * ".." as plain names. The ports at the end own the cards and open port 0's on first use.
 */
#include "platform/card/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/core/hardware.h"

namespace card {

const char* StatusName(Status status) {
  switch (status) {
    case Status::kOk: return "ok";
    case Status::kNotFound: return "not found";
    case Status::kNoPath: return "no such directory";
    case Status::kExists: return "exists";
    case Status::kNoCard: return "no card";
    case Status::kUnformatted: return "unformatted";
    case Status::kNoSpace: return "no space";
    case Status::kNotEmpty: return "not empty";
    case Status::kIsDirectory: return "is a directory";
    case Status::kInvalid: return "invalid";
    case Status::kDamaged: return "damaged directory";
    case Status::kCardError: return "card error";
    case Status::kBroken: return "broken card";
  }
  return "?";
}

// ---- Card clock -------------------------------------------------------------------------------

DateTime CardDate(int64_t seconds) {
  // A negative time would give negative remainders, which the unsigned fields below would turn
  // into large numbers.
  if (seconds < 0) seconds = 0;
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Days since 2001-01-01 to a civil date (proleptic Gregorian), by the era method.
  int64_t z = days + 11323 + 719468;  // 2001-01-01 is day 11323 after 1970-01-01
  // An era is 400 years, 146097 days, counted from 1 March of year 0. For 0 seconds z is 730791,
  // so era is 5, doe 306, yoe 0 and y 2000; doy 306 gives mp 10 and d 1, which the lines below
  // turn into January 2001.
  int64_t era = z / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // The counted year starts in March, so that the leap day comes last; months 10 and 11 are
  // January and February and belong to the next calendar year.
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  DateTime t{};
  t.second = uint8_t(rest % 60);
  t.minute = uint8_t(rest / 60 % 60);
  t.hour = uint8_t(rest / 3600);
  t.day = uint8_t(d);
  t.month = uint8_t(m);
  t.year = uint16_t(y);
  return t;
}

// Whole seconds, on the scale CardDate reads: 0 is the start of 2001-01-01.
int64_t CardClock() { return platform::Now() / platform::kTicksPerSecond; }

// ---- Names and paths --------------------------------------------------------------------------

bool IsValidName(const std::string& name) {
  if (name.empty() || name.size() > size_t(kMaxNameLength)) return false;
  if (name[0] == '.') return false;  // ".", ".." and the store's own host names
  // Taken as unsigned so that bytes from 0x80 up are not negative and do not fail the control
  // character test.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '/') return false;
  }
  return true;
}

static std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    // Empty parts are dropped, so "//A//B/" splits into A and B just as "/A/B" does.
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// Joins the path to the current directory in canonical form: from "/A/B", "../C" gives "/A/C", and
// ".." at the root stays there. Only the new parts are checked for valid names; `cwd` must be a
// path resolved earlier. `out` is written only on success.
Status ResolvePath(const std::string& cwd, const std::string& path, std::string* out) {
  if (path.empty() || path.size() > size_t(kMaxPathLength)) return Status::kInvalid;
  std::vector<std::string> parts;
  if (path[0] != '/') parts = SplitPath(cwd);
  for (const std::string& p : SplitPath(path)) {
    if (p == ".") continue;
    if (p == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    if (!IsValidName(p)) return Status::kInvalid;
    parts.push_back(p);
  }
  std::string result;
  for (const std::string& p : parts) result += "/" + p;
  if (result.empty()) result = "/";
  // Checked again because a short relative path can grow too long once the current directory is
  // put before it.
  if (result.size() > size_t(kMaxPathLength)) return Status::kInvalid;
  *out = result;
  return Status::kOk;
}

// Matches the whole name, with regard to case. For "*ab" and "abab" the star first takes nothing
// and "ab" matches, but the name goes on; the star then takes one character more at a time until
// the last "ab" ends the name.
bool MatchPattern(const std::string& pattern, const std::string& name) {
  // Iterative glob with backtracking to the last '*'.
  size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      // The last star takes one more character and the rest of the pattern is tried again from
      // there. Earlier stars need no second try, as the last one can absorb whatever they would
      // have.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match nothing, so the pattern must be used up here; an empty pattern matches
  // only an empty name.
  return p == pattern.size();
}

// ---- Host helpers -----------------------------------------------------------------------------

namespace {

// Both names begin with a dot, which IsValidName refuses, so no card path can reach them and
// Reconcile never takes them for card entries.
constexpr const char* kIndexName = ".card-index";
constexpr const char* kTempPrefix = ".tmp-";

bool ReadHostFile(const std::string& path, std::vector<uint8_t>* out) {
  out->clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal can break off the read before it delivers anything; that is no error and the read
      // is repeated.
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out->insert(out->end(), buf, buf + n);
  }
  ::close(fd);
  return true;
}

// A write may take fewer bytes than asked, so the rest is sent again until none is left. With size
// 0 `data` is not touched and may be null.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

std::string ParentOf(const std::string& host_path) {
  size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? std::string(".") : host_path.substr(0, slash);
}

std::string BaseOf(const std::string& host_path) {
  size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

bool MakeHostDirs(const std::string& path) {
  // Ends the recursion for absolute paths, as the parent of "/a" comes out empty. A relative path
  // ends at ".", which exists.
  if (path.empty()) return true;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!MakeHostDirs(ParentOf(path))) return false;
  // EEXIST counts as success because another process may have made the directory since the stat
  // above.
  return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool RemoveHostTree(const std::string& path) {
  struct stat st;
  // lstat looks at a symbolic link itself, so the link is removed and its target left alone. A
  // path already gone counts as removed.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) {
    DIR* d = ::opendir(path.c_str());
    if (!d) return false;
    // The names are gathered and the handle closed before anything is deleted: the listing does
    // not change while it is read, and deep trees do not pile up open handles.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    for (const std::string& n : names) {
      if (!RemoveHostTree(path + "/" + n)) return false;
    }
    return ::rmdir(path.c_str()) == 0;
  }
  return ::unlink(path.c_str()) == 0;
}

std::vector<std::string> HostNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  // The host lists names in no fixed order. Sorting makes the order in which Reconcile numbers new
  // entries repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// ---- The card ---------------------------------------------------------------------------------

struct Node {
  std::string name;
  bool directory = false;
  uint16_t attributes = 0;
  // Creation number, unique across the card and kept in the index. Only the order matters, so gaps
  // are harmless.
  uint64_t seq = 0;
  int64_t created = 0;
  int64_t modified = 0;
  // Not kept in the index; Reconcile takes it from the host file when the card is opened.
  uint32_t size = 0;  // files
  // Makes List answer kDamaged for this directory, while paths through it still resolve.
  bool damaged = false;
  // Null only for the root, which the code below uses to recognise it.
  Node* parent = nullptr;
  // Each node is owned by its parent and allocated on its own, so pointers to nodes stay valid
  // when the vector grows or is sorted.
  std::vector<std::unique_ptr<Node>> children;  // in creation order

  Node* Child(const std::string& n) const {
    for (const auto& c : children) {
      if (c->name == n) return c.get();
    }
    return nullptr;
  }
};

static int TableClusters(size_t entries) {
  // Rounded up, with 2 added for "." and "..". With N entries to a cluster, N - 2 children fit in
  // one and N - 1 need a second.
  return int((entries + 2 + kDirEntriesPerCluster - 1) / kDirEntriesPerCluster);
}

static int NodeClusters(const Node& n) {
  // Added in 64 bits so that a large size cannot wrap while rounding up. An empty file takes no
  // cluster, one byte takes a whole one.
  if (!n.directory) return int((uint64_t(n.size) + kClusterBytes - 1) / kClusterBytes);
  int total = n.parent ? TableClusters(n.children.size()) : 0;  // the root's table is reserved
  for (const auto& c : n.children) total += NodeClusters(*c);
  return total;
}

namespace {

// The host steps made so far and the step that ends the process (0: none).
std::atomic<int> g_hostChanges{0};
std::atomic<int> g_killAt{0};

// Called after a host step has succeeded, so the process ends with that step done and the next not
// begun. _Exit runs no destructors and flushes no streams, much as a kill would.
void HostChanged() {
  ++g_hostChanges;
  if (g_killAt != 0 && g_hostChanges >= g_killAt) std::_Exit(kKilledExitCode);
}

}  // namespace

struct Card::Impl {
  std::string dir;
  bool formatted = true;
  bool broken = false;
  uint64_t next_seq = 1;
  Node root;
  // Mutable because const operations such as Stat and List also use up injected failures.
  mutable int fail_count = 0;
  mutable Status fail_status = Status::kOk;
  bool interrupt_next_rename = false;

  std::string HostPath(const std::string& card_path) const {
    // The root is a case of its own so that it gives the directory itself without a slash at the
    // end.
    return card_path == "/" ? dir : dir + card_path;
  }

  // The gate every operation passes: broken card, injected failures, formatting.
  Status Gate() const {
    // The order matters: a broken card answers without using up an injected failure, and an
    // injected failure comes before the formatting check.
    if (broken) return Status::kBroken;
    if (fail_count > 0) {
      --fail_count;
      return fail_status;
    }
    if (!formatted) return Status::kUnformatted;
    return Status::kOk;
  }

  // Finds the node of an absolute path; kNoPath when a directory on the way is missing.
  Status Find(const std::string& path, Node** out) const {
    std::vector<std::string> parts = SplitPath(path);
    // Find serves const readers and also callers that change the node, hence the cast.
    Node* n = const_cast<Node*>(&root);
    for (size_t i = 0; i < parts.size(); ++i) {
      if (!n->directory) return Status::kNoPath;
      Node* c = n->Child(parts[i]);
      // For "/A/B", a missing A is kNoPath and a missing B under an existing A is kNotFound.
      // Callers that create or list turn the second into their own answer.
      if (!c) return i + 1 == parts.size() ? Status::kNotFound : Status::kNoPath;
      n = c;
    }
    *out = n;
    return Status::kOk;
  }

  // The parent directory of a path that is to be created, and the new name.
  Status FindParent(const std::string& path, Node** parent, std::string* name) const {
    std::vector<std::string> parts = SplitPath(path);
    if (parts.empty()) return Status::kExists;  // the root
    *name = parts.back();
    std::string up;
    for (size_t i = 0; i + 1 < parts.size(); ++i) up += "/" + parts[i];
    if (up.empty()) up = "/";
    Node* p = nullptr;
    Status s = Find(up, &p);
    // A parent that is missing itself comes back as kNotFound, but for the new entry it is a
    // directory missing on the way.
    if (s != Status::kOk) return Status::kNoPath;
    if (!p->directory) return Status::kNoPath;
    *parent = p;
    return Status::kOk;
  }

  // Counted by walking the whole tree each time, so no running total has to be kept in step with
  // changes.
  int FreeClusters() const { return formatted ? kUsableClusters - NodeClusters(root) : 0; }

  // Writes `data` to `host_path` through a temporary file beside it and a rename.
  bool AtomicWrite(const std::string& host_path, const uint8_t* data, size_t size) {
    // In the same directory it is on the same file system, which rename needs to replace the
    // target in one step. The prefix lets Reconcile recognise and delete a leftover at the next
    // open.
    std::string tmp = ParentOf(host_path) + "/" + kTempPrefix + BaseOf(host_path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data must be on the disk before the rename, or a crash could leave the final name
    // pointing at an incomplete file.
    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
    // The close stands first so that it runs even when the write failed; its own error counts as a
    // failed write too.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
      ::unlink(tmp.c_str());
      return false;
    }
    if (interrupt_next_rename) {
      interrupt_next_rename = false;
      return false;  // the "crash": the temporary file stays, the target is untouched
    }
    if (::rename(tmp.c_str(), host_path.c_str()) != 0) return false;
    HostChanged();
    return true;
  }

  // A directory's line comes before those of its children, because LoadIndex can attach an entry
  // only to a parent it has already read. The path stands last on the line since it may hold
  // spaces.
  void SaveNode(std::ostringstream& os, const Node& n, const std::string& path) const {
    for (const auto& c : n.children) {
      std::string p = path + "/" + c->name;
      os << (c->directory ? "d " : "f ") << c->seq << ' ' << c->attributes << ' ' << c->created << ' '
         << c->modified << ' ' << (c->damaged ? 1 : 0) << ' ' << p << '\n';
      if (c->directory) SaveNode(os, *c, p);
    }
  }

  bool SaveIndex() {
    std::ostringstream os;
    os << "card-index 1\nformatted " << (formatted ? 1 : 0) << "\nnext " << next_seq << "\nroot "
       << root.created << ' ' << (root.damaged ? 1 : 0) << '\n';
    SaveNode(os, root, "");
    std::string text = os.str();
    return AtomicWrite(dir + "/" + kIndexName, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }

  // Adds the host entries of `host_dir` that the index does not know, in name order, and drops
  // the index's entries whose host file is gone. Removes leftover temporary files.
  void Reconcile(Node& n, const std::string& host_dir) {
    // The list still holds the temporary files deleted next; the adding loop below skips them
    // because their names begin with a dot.
    std::vector<std::string> names = HostNames(host_dir);
    for (const std::string& name : names) {
      if (name.rfind(kTempPrefix, 0) == 0) ::unlink((host_dir + "/" + name).c_str());
    }
    // Drop missing entries.
    for (size_t i = 0; i < n.children.size();) {
      Node& c = *n.children[i];
      struct stat st;
      std::string hp = host_dir + "/" + c.name;
      // The kind must agree as well: an indexed file whose name is now a host directory is dropped
      // here and added as a new directory below.
      bool present = ::stat(hp.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) == c.directory) &&
                     (c.directory || S_ISREG(st.st_mode));
      if (!present) {
        n.children.erase(n.children.begin() + long(i));
        continue;
      }
      if (!c.directory) c.size = uint32_t(std::min<off_t>(st.st_size, kCardBytes));
      ++i;
    }
    // Restores creation order whatever the order of the index lines. Entries added below take
    // higher numbers, so appending them keeps it.
    std::sort(n.children.begin(), n.children.end(), [](const auto& a, const auto& b) { return a->seq < b->seq; });
    for (const std::string& name : names) {
      if (!IsValidName(name) || n.Child(name)) continue;
      std::string hp = host_dir + "/" + name;
      struct stat st;
      if (::stat(hp.c_str(), &st) != 0) continue;
      if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
      auto c = std::make_unique<Node>();
      c->name = name;
      c->directory = S_ISDIR(st.st_mode);
      c->attributes = c->directory ? kDirAttributes : kFileAttributes;
      c->seq = next_seq++;
      c->created = c->modified = CardClock();
      c->size = c->directory ? 0 : uint32_t(std::min<off_t>(st.st_size, kCardBytes));
      c->parent = &n;
      n.children.push_back(std::move(c));
    }
    // Runs after the additions, so a directory newly found on the host is taken in with everything
    // under it.
    for (const auto& c : n.children) {
      if (c->directory) Reconcile(*c, host_dir + "/" + c->name);
    }
  }

  void LoadIndex(const std::vector<uint8_t>& bytes) {
    std::istringstream is(std::string(bytes.begin(), bytes.end()));
    std::string line;
    // Lines with an unknown key are passed over, which is also how the "card-index" heading is
    // skipped.
    while (std::getline(is, line)) {
      std::istringstream ls(line);
      std::string key;
      ls >> key;
      if (key == "formatted") {
        int f = 1;
        ls >> f;
        formatted = f != 0;
      } else if (key == "next") {
        ls >> next_seq;
      } else if (key == "root") {
        int dmg = 0;
        ls >> root.created >> dmg;
        root.damaged = dmg != 0;
      } else if (key == "d" || key == "f") {
        auto n = std::make_unique<Node>();
        int dmg = 0;
        unsigned attr = 0;
        ls >> n->seq >> attr >> n->created >> n->modified >> dmg;
        // A line that does not parse is dropped. If its host file exists, Reconcile brings it back
        // with default attributes and the current date.
        if (!ls) continue;
        std::string path;
        // Takes the rest of the line after the blanks, since `>>` would cut a name at its first
        // space.
        std::getline(ls >> std::ws, path);
        n->directory = key == "d";
        n->attributes = uint16_t(attr);
        n->damaged = dmg != 0;
        Node* parent = nullptr;
        std::string name;
        if (path.empty() || path[0] != '/' || FindParent(path, &parent, &name) != Status::kOk) continue;
        if (!IsValidName(name) || parent->Child(name)) continue;
        n->name = name;
        n->parent = parent;
        // Keeps the counter above every entry loaded, even if the "next" line is missing or too
        // low.
        next_seq = std::max(next_seq, n->seq + 1);
        parent->children.push_back(std::move(n));
      }
    }
  }

  Status EmptyCard(bool format) {
    for (const std::string& name : HostNames(dir)) {
      // The index stays until SaveIndex replaces it. If the process ends in between, the next open
      // drops the entries whose files are gone.
      if (name == kIndexName) continue;
      if (!RemoveHostTree(dir + "/" + name)) return Status::kCardError;
      HostChanged();
    }
    root.children.clear();
    root.damaged = false;
    root.created = CardClock();
    formatted = format;
    return SaveIndex() ? Status::kOk : Status::kCardError;
  }

  // Rewrites a file whole with `size` bytes of `data` at `offset` and the length `new_size`,
  // over its old bytes (`keep`) or over zeros.
  Status Rewrite(Node* n, const std::string& path, uint64_t new_size, uint32_t offset, const void* data,
                 uint32_t size, bool keep = true) {
    if (new_size > kCardBytes) return Status::kNoSpace;
    int old_clusters = NodeClusters(*n);
    // In 64 bits, since the check above has already limited new_size to the card.
    int new_clusters = int((new_size + kClusterBytes - 1) / kClusterBytes);
    // Only the growth needs room: a file going from 3 clusters to 5 needs 2 free.
    if (new_clusters - old_clusters > FreeClusters()) return Status::kNoSpace;
    std::vector<uint8_t> bytes;
    std::string hp = HostPath(path);
    if (keep && !ReadHostFile(hp, &bytes)) return Status::kCardError;
    // Cuts the file or extends it with zeros. Writing 4 bytes at 20 into a 10-byte file makes it
    // 24 long, with bytes 10 to 19 zero. Callers must see that offset plus size stays within
    // new_size.
    bytes.resize(size_t(new_size), 0);
    // `data` may be null when size is 0, and memcpy must not be given a null pointer.
    if (size > 0) std::memcpy(bytes.data() + offset, data, size);
    if (!AtomicWrite(hp, bytes.data(), bytes.size())) return Status::kCardError;
    n->size = uint32_t(new_size);
    n->modified = CardClock();
    return Status::kOk;
  }

  // A write at `offset` over the file's old bytes (`keep`: the file grows as needed) or
  // replacing them (the file ends after the data).
  Status WriteFile(const std::string& path, uint32_t offset, const void* data, uint32_t size, bool keep) {
    if (Status s = Gate(); s != Status::kOk) return s;
    Node* n = nullptr;
    if (Status s = Find(path, &n); s != Status::kOk) return s;
    if (n->directory) return Status::kIsDirectory;
    if (size > 0 && !data) return Status::kInvalid;
    // In 64 bits, so that an offset near the top of 32 bits plus the size cannot wrap to a small
    // end.
    const uint64_t end = uint64_t(offset) + size;
    // For a 100-byte file, 20 bytes at 50 leave the length at 100 when the old bytes are kept and
    // make it 70 when they are replaced.
    return Rewrite(n, path, keep ? std::max<uint64_t>(end, n->size) : end, offset, data, size, keep);
  }

  Entry MakeEntry(const Node& n, const std::string& name) const {
    Entry e;
    e.name = name;
    e.directory = n.directory;
    // A directory's size is its number of entries, counting "." and "..".
    e.size = n.directory ? uint32_t(n.children.size() + 2) : n.size;
    e.attributes = n.directory ? (n.parent ? n.attributes : kDirAttributes) : n.attributes;
    e.created = CardDate(n.created);
    // The index stores only a creation date for the root, so that date is shown for both.
    e.modified = CardDate(n.parent ? n.modified : n.created);
    return e;
  }
};

Card::Card(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Card::~Card() = default;

std::unique_ptr<Card> Card::Open(const std::string& dir_in) {
  std::string dir = dir_in;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty()) return nullptr;
  if (!MakeHostDirs(dir)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->dir = dir;
  // Set before the index is loaded, because FindParent accepts only a directory as the parent of
  // the top entries.
  impl->root.directory = true;
  impl->root.attributes = kDirAttributes;
  std::vector<uint8_t> index;
  // A directory without a readable index starts as a formatted card holding whatever valid files
  // are there. Only then is the index written at once; otherwise what Reconcile found is saved
  // with the next change.
  bool fresh = !ReadHostFile(dir + "/" + kIndexName, &index);
  if (!fresh) impl->LoadIndex(index);
  impl->Reconcile(impl->root, dir);
  if (fresh && !impl->SaveIndex()) return nullptr;
  return std::unique_ptr<Card>(new Card(std::move(impl)));
}

const std::string& Card::directory() const { return impl_->dir; }
bool Card::formatted() const { return impl_->formatted; }
int Card::FreeClusters() const { return impl_->FreeClusters(); }

// Answers without passing the gate, so it works on a broken card and uses up no injected failure;
// -1 when the path is not found.
int Card::UsedClusters(const std::string& path) const {
  Node* n = nullptr;
  if (impl_->Find(path, &n) != Status::kOk) return -1;
  return NodeClusters(*n);
}

// The same gate without the formatting check, since Format must work on an unformatted card.
Status Card::Probe() const {
  if (impl_->broken) return Status::kBroken;
  if (impl_->fail_count > 0) {
    --impl_->fail_count;
    return impl_->fail_status;
  }
  return Status::kOk;
}

Status Card::Format() {
  if (Status s = Probe(); s != Status::kOk) return s;
  return impl_->EmptyCard(true);
}

Status Card::Unformat() {
  if (Status s = Probe(); s != Status::kOk) return s;
  return impl_->EmptyCard(false);
}

Status Card::Stat(const std::string& path, Entry* out) const {
  if (Status s = impl_->Gate(); s != Status::kOk) return s;
  Node* n = nullptr;
  if (Status s = impl_->Find(path, &n); s != Status::kOk) return s;
  *out = impl_->MakeEntry(*n, n->name);
  return Status::kOk;
}

Status Card::List(const std::string& dir, const std::string& pattern, std::vector<Entry>* out) const {
  out->clear();
  if (Status s = impl_->Gate(); s != Status::kOk) return s;
  Node* n = nullptr;
  // Here the path names the directory to search, so its absence is a missing directory, not a
  // missing file.
  if (Status s = impl_->Find(dir, &n); s != Status::kOk) return s == Status::kNotFound ? Status::kNoPath : s;
  if (!n->directory) return Status::kNoPath;
  if (n->damaged) return Status::kDamaged;
  if (MatchPattern(pattern, ".")) out->push_back(impl_->MakeEntry(*n, "."));
  // The root has no parent, so its ".." describes the root itself.
  if (MatchPattern(pattern, "..")) out->push_back(impl_->MakeEntry(n->parent ? *n->parent : *n, ".."));
  for (const auto& c : n->children) {
    if (MatchPattern(pattern, c->name)) out->push_back(impl_->MakeEntry(*c, c->name));
  }
  return Status::kOk;
}

Status Card::MakeDirectory(const std::string& path) {
  if (Status s = impl_->Gate(); s != Status::kOk) return s;
  Node* parent = nullptr;
  std::string name;
  if (Status s = impl_->FindParent(path, &parent, &name); s != Status::kOk) return s;
  if (parent->Child(name)) return Status::kExists;
  // One cluster for the new directory's own table, plus one if the entry makes the parent's table
  // spill into another cluster. The root's table is reserved and costs nothing.
  int cost = 1 + (parent->parent ? TableClusters(parent->children.size() + 1) - TableClusters(parent->children.size()) : 0);
  if (cost > impl_->FreeClusters()) return Status::kNoSpace;
  std::string hp = impl_->HostPath(path);
  if (::mkdir(hp.c_str(), 0755) != 0 && errno != EEXIST) return Status::kCardError;
  HostChanged();
  auto n = std::make_unique<Node>();
  n->name = name;
  n->directory = true;
  n->attributes = kDirAttributes;
  n->seq = impl_->next_seq++;
  n->created = n->modified = CardClock();
  n->parent = parent;
  parent->children.push_back(std::move(n));
  parent->modified = CardClock();
  // On failure the new node is still the last child, so pop_back takes back exactly that one; the
  // host directory goes too.
  if (!impl_->SaveIndex()) {
    parent->children.pop_back();
    ::rmdir(hp.c_str());
    return Status::kCardError;
  }
  return Status::kOk;
}

Status Card::CreateFile(const std::string& path) {
  if (Status s = impl_->Gate(); s != Status::kOk) return s;
  Node* parent = nullptr;
  std::string name;
  if (Status s = impl_->FindParent(path, &parent, &name); s != Status::kOk) return s;
  if (parent->Child(name)) return Status::kExists;
  // An empty file takes no cluster of its own, so only growth of the parent's table counts.
  int cost = parent->parent ? TableClusters(parent->children.size() + 1) - TableClusters(parent->children.size()) : 0;
  if (cost > impl_->FreeClusters()) return Status::kNoSpace;
  std::string hp = impl_->HostPath(path);
  // The host file is made before the index names it. If the process ends in between, Reconcile
  // adds the file at the next open.
  if (!impl_->AtomicWrite(hp, nullptr, 0)) return Status::kCardError;
  auto n = std::make_unique<Node>();
  n->name = name;
  n->attributes = kFileAttributes;
  n->seq = impl_->next_seq++;
  n->created = n->modified = CardClock();
  n->parent = parent;
  parent->children.push_back(std::move(n));
  parent->modified = CardClock();
  if (!impl_->SaveIndex()) {
    parent->children.pop_back();
    ::unlink(hp.c_str());
    return Status::kCardError;
  }
  return Status::kOk;
}

Status Card::Read(const std::string& path, uint32_t offset, uint32_t size, void* out, uint32_t* got) const {
  *got = 0;
  if (Status s = impl_->Gate(); s != Status::kOk) return s;
  Node* n = nullptr;
  if (Status s = impl_->Find(path, &n); s != Status::kOk) return s;
  if (n->directory) return Status::kIsDirectory;
  if (size > 0 && !out) return Status::kInvalid;
  // Reading at or past the end succeeds with 0 bytes. It also makes the subtraction below sound:
  // at 90 in a 100-byte file, a request for 20 gives 10.
  if (offset >= n->size || size == 0) return Status::kOk;
  uint32_t count = std::min(size, n->size - offset);
  int fd = ::open(impl_->HostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::kCardError;
  uint32_t done = 0;
  while (done < count) {
    ssize_t r = ::pread(fd, static_cast<uint8_t*>(out) + done, count - done, off_t(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += uint32_t(r);
  }
  ::close(fd);
  // The host file ended before the length the tree holds, or could not be read. `got` stays 0
  // although `out` may have been partly filled.
  if (done != count) return Status::kCardError;
  *got = count;
  return Status::kOk;
}

Status Card::Write(const std::string& path, uint32_t offset, const void* data, uint32_t size) {
  return impl_->WriteFile(path, offset, data, size, true);
}

Status Card::WriteOver(const std::string& path, uint32_t offset, const void* data, uint32_t size) {
  return impl_->WriteFile(path, offset, data, size, false);
}

Status Card::Truncate(const std::string& path, uint32_t size) {
  if (Status s = impl_->Gate(); s != Status::kOk) return s;
  Node* n = nullptr;
  if (Status s = impl_->Find(path, &n); s != Status::kOk) return s;
  if (n->directory) return Status::kIsDirectory;
  // Works in both directions: a larger size extends the file with zeros, if the card has room.
  return impl_->Rewrite(n, path, size, 0, nullptr, 0);
}

Status Card::Remove(const std::string& path) {
  if (Status s = impl_->Gate(); s != Status::kOk) return s;
  Node* n = nullptr;
  if (Status s = impl_->Find(path, &n); s != Status::kOk) return s;
  if (!n->parent) return Status::kInvalid;  // the root
  if (n->directory && !n->children.empty()) return Status::kNotEmpty;
  std::string hp = impl_->HostPath(path);
  // ENOENT is accepted, as a host entry that is already gone is what was wanted.
  if ((n->directory ? ::rmdir(hp.c_str()) : ::unlink(hp.c_str())) != 0 && errno != ENOENT) return Status::kCardError;
  HostChanged();
  // The erase below destroys the node, so its parent is fetched first.
  Node* parent = n->parent;
  auto& kids = parent->children;
  kids.erase(std::find_if(kids.begin(), kids.end(), [n](const auto& c) { return c.get() == n; }));
  parent->damaged = false;  // the table was written anew
  parent->modified = CardClock();
  return impl_->SaveIndex() ? Status::kOk : Status::kCardError;
}

void Card::InjectFailure(Status status, int count) {
  impl_->fail_status = status;
  impl_->fail_count = count;
}

void Card::InjectInterruptBeforeRename() { impl_->interrupt_next_rename = true; }

// The mark is saved in the index and survives reopening. Removing an entry of the directory or
// formatting the card clears it.
Status Card::Damage(const std::string& dir) {
  Node* n = nullptr;
  if (Status s = impl_->Find(dir, &n); s != Status::kOk) return s;
  if (!n->directory) return Status::kNoPath;
  n->damaged = true;
  return impl_->SaveIndex() ? Status::kOk : Status::kCardError;
}

void Card::SetBroken(bool broken) { impl_->broken = broken; }

int HostChanges() { return g_hostChanges; }

// Counted from now: with 1 the process ends right after the next host step. 0 or less disarms it.
void KillAfterHostChanges(int changes) { g_killAt = changes > 0 ? g_hostChanges + changes : 0; }

// ---- Ports ------------------------------------------------------------------------------------

namespace {

struct Port {
  std::unique_ptr<Card> card;
  // 0 without a card. Each card put in gets a new number, so a caller can tell a swapped card from
  // the one it knew.
  uint64_t generation = 0;
  bool pulled = false;  // port 0: a test took the store's card out
};

std::array<Port, 2> g_ports;
std::string g_store_dir;
uint64_t g_next_generation = 1;

}  // namespace

std::string DefaultStoreDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is passed over and HOME tried; without either, the store is "card0" under the
  // working directory.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/dudova/card0";
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.local/share/dudova/card0";
  return "card0";
}

void SetStoreDirectory(const std::string& path) {
  g_store_dir = path;
  // Closes the store's card, so pointers from CardAt become invalid; the next CardAt opens the new
  // directory.
  g_ports[0] = Port{};
}

std::string StoreDirectory() { return g_store_dir.empty() ? DefaultStoreDirectory() : g_store_dir; }

// The port keeps ownership of the card. Port 0 opens the store when first asked and tries again on
// later calls if that failed; port 1 holds a card only through InsertCard.
Card* CardAt(int port) {
  if (port < 0 || port > 1) return nullptr;
  Port& p = g_ports[size_t(port)];
  if (!p.card && port == 0 && !p.pulled) {
    p.card = Card::Open(StoreDirectory());
    if (p.card) p.generation = g_next_generation++;
  }
  return p.card.get();
}

bool InsertCard(int port, const std::string& dir) {
  if (port < 0 || port > 1) return false;
  Port& p = g_ports[size_t(port)];
  p.card = Card::Open(dir);
  // After a failed open the port must stay empty; without this mark CardAt would put the store's
  // card into port 0.
  p.pulled = !p.card;
  p.generation = p.card ? g_next_generation++ : 0;
  return p.card != nullptr;
}

void RemoveCard(int port) {
  if (port < 0 || port > 1) return;
  Port& p = g_ports[size_t(port)];
  p.card.reset();
  p.generation = 0;
  p.pulled = true;
}

uint64_t CardGeneration(int port) {
  // Called first because it may be what opens port 0's card and gives it its number.
  if (!CardAt(port)) return 0;
  return g_ports[size_t(port)].generation;
}

void ResetPorts() {
  // The generation counter is not set back, so a card opened after the reset never shares a number
  // with an earlier one.
  g_ports[0] = Port{};
  g_ports[1] = Port{};
  g_store_dir.clear();
}

}  // namespace card
