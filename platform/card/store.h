// The memory card store: each card is a host directory holding the card's directories and files,
// with the card's limits and bookkeeping (8 MB in 1 KB clusters, attributes, creation order,
// formatted or not). Both games' card libraries work on the cards held here, so what one writes
// the other reads, and both see the same free-cluster count.
//
// Host layout of a card directory: the card's tree as ordinary host directories and files, plus
// ".card-index" (formatted flag, attributes, creation order, times, damage marks). Every change
// reaches the host atomically: data is written to a ".tmp-" file beside its target and renamed
// over it, the index likewise, so a host crash leaves either the old or the new file, never half
// of one. Leftover ".tmp-" files are removed when the card is opened.
//
// Card names: 1 to 31 characters, not "." or "..", no '/', no control characters and not
// beginning with '.' (host names beginning with '.' belong to the store). Paths are absolute or
// relative to a current directory that the libraries keep, with "." and ".." understood.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace card {

constexpr uint32_t kCardBytes = 8u << 20;
constexpr uint32_t kClusterBytes = 1024;
constexpr int kTotalClusters = int(kCardBytes / kClusterBytes);  // 8192
// Clusters left for files and directories on a formatted card; the other 192 hold the file
// system's own tables. The root directory lives in that reserved area.
constexpr int kUsableClusters = 8000;
// A directory's table holds two entries a cluster, its "." and ".." included.
constexpr int kDirEntriesPerCluster = 2;
constexpr int kMaxNameLength = 31;
constexpr int kMaxPathLength = 1023;

// Attribute bits of an entry.
constexpr uint16_t kAttrRead = 0x0001;
constexpr uint16_t kAttrWrite = 0x0002;
constexpr uint16_t kAttrExecute = 0x0004;
constexpr uint16_t kAttrProtected = 0x0008;
constexpr uint16_t kAttrFile = 0x0010;
constexpr uint16_t kAttrDirectory = 0x0020;
constexpr uint16_t kAttrClosed = 0x0080;
constexpr uint16_t kAttrExists = 0x8000;
constexpr uint16_t kFileAttributes = kAttrRead | kAttrWrite | kAttrExecute | kAttrFile | kAttrClosed | kAttrExists;
constexpr uint16_t kDirAttributes = kAttrRead | kAttrWrite | kAttrExecute | kAttrDirectory | kAttrClosed | kAttrExists;

enum class Status {
  kOk,
  kNotFound,     // the last component of the path does not exist
  kNoPath,       // a directory on the way does not exist (or is a file)
  kExists,       // create or make-directory over an existing entry
  kNoCard,       // no card in the port
  kUnformatted,  // the card is not formatted
  kNoSpace,      // not enough free clusters
  kNotEmpty,     // removing a directory that still holds entries
  kIsDirectory,  // a file operation on a directory
  kInvalid,      // a malformed name, path or argument
  kDamaged,      // the directory's entry table is damaged
  kCardError,    // the card failed the access (host I/O failure, injected failure)
  kBroken,       // the card cannot be used at all (injected)
};
const char* StatusName(Status status);

// A card time stamp: the card's own 8-byte form.
struct DateTime {
  uint8_t reserved;
  uint8_t second;
  uint8_t minute;
  uint8_t hour;
  uint8_t day;    // 1..31
  uint8_t month;  // 1..12
  uint16_t year;
};
static_assert(sizeof(DateTime) == 8);
// The card clock: 2001-01-01 00:00:00 plus the machine's virtual seconds, so that runs are
// reproducible. `seconds` is seconds since that origin.
DateTime CardDate(int64_t seconds);
int64_t CardClock();

struct Entry {
  std::string name;
  bool directory = false;
  uint32_t size = 0;  // bytes for a file; the number of entries ("." and ".." included) for a directory
  uint16_t attributes = 0;
  DateTime created{};
  DateTime modified{};
};

// Resolves `path` against the absolute directory `cwd` into an absolute, normalised path ("/" or
// "/a/b"). Empty components and "." are dropped, ".." climbs (not above the root). kInvalid for
// an empty path, a bad name or a path over kMaxPathLength.
Status ResolvePath(const std::string& cwd, const std::string& path, std::string* out);
// True when `name` matches `pattern` ('*' any run, '?' one character; otherwise exact).
bool MatchPattern(const std::string& pattern, const std::string& name);
bool IsValidName(const std::string& name);

class Card {
 public:
  // Opens the card held in host directory `dir`. A missing or empty directory becomes a new,
  // empty, formatted card. A directory without an index has its host tree adopted (in name
  // order). Returns null only when the host directory cannot be made or read.
  static std::unique_ptr<Card> Open(const std::string& dir);
  ~Card();
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

  const std::string& directory() const;
  bool formatted() const;
  // Free clusters (1 KB each); 0 on an unformatted card.
  int FreeClusters() const;
  // Clusters an entry takes: a file ceil(size / 1 KB); a directory its table plus its contents.
  // kNotFound and -1 when there is none.
  int UsedClusters(const std::string& path) const;

  // The gate of an operation that only looks at the card (card information): kBroken, the
  // injected failure, else kOk, formatted or not.
  Status Probe() const;

  Status Format();    // empties the card and marks it formatted
  Status Unformat();  // empties the card and marks it unformatted

  // Every operation below answers kUnformatted on an unformatted card, kBroken on a broken one,
  // and the injected status while a failure injection lasts. Paths are absolute.
  Status Stat(const std::string& path, Entry* out) const;
  // The entries of a directory whose names match `pattern`, in listing order: "." and ".."
  // first, then the entries in creation order.
  Status List(const std::string& dir, const std::string& pattern, std::vector<Entry>* out) const;
  Status MakeDirectory(const std::string& path);
  Status CreateFile(const std::string& path);  // an empty file; kExists when the name is taken
  // Reads up to `size` bytes from `offset`; `*got` is what was read (0 past the end).
  Status Read(const std::string& path, uint32_t offset, uint32_t size, void* out, uint32_t* got) const;
  // Writes `size` bytes at `offset` of an existing file, growing it (a gap reads as zeros).
  Status Write(const std::string& path, uint32_t offset, const void* data, uint32_t size);
  // Replaces the whole contents of an existing file in one host step: afterwards it holds
  // `offset` zero bytes and then the `size` bytes of `data`.
  Status WriteOver(const std::string& path, uint32_t offset, const void* data, uint32_t size);
  Status Truncate(const std::string& path, uint32_t size);
  Status Remove(const std::string& path);  // a file, or an empty directory

  // ---- Injection, for tests -------------------------------------------------------------
  // The next `count` operations (any kind) fail with `status` and change nothing.
  void InjectFailure(Status status, int count = 1);
  // The next atomic host write stops after writing its temporary file, before the rename, as
  // if the host had crashed: the operation reports kCardError, the old file stays.
  void InjectInterruptBeforeRename();
  // Marks a directory's entry table damaged: listing it answers kDamaged until an entry is
  // removed from it (which rewrites the table) or the card is formatted. Kept in the index.
  Status Damage(const std::string& dir);
  void SetBroken(bool broken);

 private:
  struct Impl;
  explicit Card(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// ---- Kill points, for tests ------------------------------------------------------------------
// A card change reaches the host in steps (a file renamed into place, a directory made, an entry
// unlinked, the index renamed into place); a process killed between two steps leaves the card
// as the first step left it. A test that kills a save part way counts the steps of a whole save
// (HostChanges, over every card of the process) and, in a child process, arms a kill: the
// process ends at once with kKilledExitCode right after the given number of further steps.
constexpr int kKilledExitCode = 9;
int HostChanges();
// 0 disarms.
void KillAfterHostChanges(int changes);

// ---- Ports --------------------------------------------------------------------------------
// The console has two card ports (slot 1 is port 0). Port 0 holds the card of the store
// directory: the one set by SetStoreDirectory (the runner's --card), else DefaultStoreDirectory,
// opened on first use. Port 1 is empty unless a test inserts a card.

// $XDG_DATA_HOME/dudova/card0, or ~/.local/share/dudova/card0 (./card0 when neither is known).
std::string DefaultStoreDirectory();
// Chooses the host directory of port 0's card; the card is (re)opened on next use.
void SetStoreDirectory(const std::string& path);
std::string StoreDirectory();

// The card in `port`, or null when the port is empty (or the port is not 0 or 1).
Card* CardAt(int port);
// Puts the card of host directory `dir` into `port` (a swap when one is there) / takes it out.
// Every insertion is a new generation of that port, which the libraries use to tell that the
// card was exchanged or pulled and put back.
bool InsertCard(int port, const std::string& dir);
void RemoveCard(int port);
// The generation of the card now in `port`; 0 when the port is empty.
uint64_t CardGeneration(int port);
// Forgets every inserted card and the chosen store directory (tests).
void ResetPorts();

}  // namespace card
