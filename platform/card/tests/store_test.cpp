/*
 * Checks the card store against the host directory that backs it, from path, pattern and date
 * helpers up to whole cards and the ports that hold them. The fixture tests start from an empty,
 * formatted card 0 kept under dir_/card0. They change it through card::Card, then compare the
 * returned status with the listing, the free cluster count and the raw host files. Where state has
 * to outlive the object, a second Card::Open on the same directory reads back what the first one
 * stored.
 */
#include "platform/card/store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/card/tests/card_fixture.h"

namespace {

using card::Status;
using card_test::CardTest;
using card_test::HostExists;
using card_test::Pattern;
using card_test::ReadHost;
using card_test::TempDir;

// Keeps the listing's order, so one vector comparison checks both which entries are present and
// where they stand.
std::vector<std::string> Names(const std::vector<card::Entry>& list) {
  std::vector<std::string> names;
  for (const auto& e : list) names.push_back(e.name);
  return names;
}

TEST(CardPaths, ResolveNormalisesAgainstTheCurrentDirectory) {
  struct Case {
    const char* cwd;
    const char* path;
    Status status;
    const char* out;
  };
  // In the fifth case "." adds nothing, ".." drops b, and the doubled and trailing slashes vanish,
  // which turns /a/b into /a/c/d. Going up from the root stays at the root. An empty path is an
  // error and does not mean the current directory.
  const Case cases[] = {
      {"/", "/DUDOVA-20417/telvoda", Status::kOk, "/DUDOVA-20417/telvoda"},
      {"/DUDOVA-20417", "telvoda", Status::kOk, "/DUDOVA-20417/telvoda"},
      {"/DUDOVA-20417", "..", Status::kOk, "/"},
      {"/", "../..", Status::kOk, "/"},
      {"/a/b", "./../c//d/", Status::kOk, "/a/c/d"},
      {"/a", "/", Status::kOk, "/"},
      {"/", "", Status::kInvalid, ""},
      {"/", "/.hidden", Status::kInvalid, ""},
      {"/", "/0123456789012345678901234567890123", Status::kInvalid, ""},  // 34 characters
      {"/", "/bad\x01name", Status::kInvalid, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(card::ResolvePath(c.cwd, c.path, &out), c.status) << c.cwd << " + " << c.path;
    // The output is compared for successful cases alone; what a failed call leaves in it is not
    // part of the contract.
    if (c.status == Status::kOk) {
      EXPECT_EQ(out, c.out) << c.cwd << " + " << c.path;
    }
  }
  std::string out;
  EXPECT_EQ(card::ResolvePath("/", std::string(1100, 'a'), &out), Status::kInvalid);
}

TEST(CardPaths, Patterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A pattern has to cover the whole name, so "telvoda" does not match "telvod". "*" may stand for
  // nothing and "?" takes exactly one character; "*a*a*" needs two a's, which banana has and bnn
  // lacks.
  const Case cases[] = {
      {"*", "icon.sys", true},   {"*", ".", true},           {"*.sys", "icon.sys", true},
      {"*.sys", "orin.ico", false}, {"t?lvoda", "telvoda", true}, {"telvoda", "telvod", false},
      {"*a*a*", "banana", true}, {"*a*a*", "bnn", false},    {"", "x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(card::MatchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(CardClock, DatesFromTheCardOrigin) {
  card::DateTime t = card::CardDate(0);
  EXPECT_EQ(t.year, 2001);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  // January and February 2001 take 31 + 28 = 59 days, so day 59 counted from zero is March 1; 3661
  // seconds are one hour, one minute and one second.
  t = card::CardDate(int64_t(59) * 86400 + 3661);  // 2001-03-01 01:01:01 (2001 is not a leap year)
  EXPECT_EQ(t.year, 2001);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.minute, 1);
  EXPECT_EQ(t.second, 1);
  // Three years of 365 days reach 2004-01-01 at day 1095; 31 days of January and 28 more give
  // 1154, the leap day itself.
  t = card::CardDate(int64_t(1154) * 86400);  // 2004-02-29
  EXPECT_EQ(t.year, 2004);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
}

TEST_F(CardTest, FreshCardIsFormattedAndEmpty) {
  EXPECT_TRUE(Card0().formatted());
  // The root's "." and ".." are listed, yet they take nothing from the usable clusters.
  EXPECT_EQ(Card0().FreeClusters(), card::kUsableClusters);
  std::vector<card::Entry> list;
  ASSERT_EQ(Card0().List("/", "*", &list), Status::kOk);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", ".."}));
  EXPECT_TRUE(HostExists(dir_ / "card0/.card-index"));
}

TEST_F(CardTest, ListingOrderIsCreationOrderAfterDotEntries) {
  card::Card& c = Card0();
  ASSERT_EQ(c.MakeDirectory("/D"), Status::kOk);
  ASSERT_EQ(c.CreateFile("/D/b"), Status::kOk);
  ASSERT_EQ(c.CreateFile("/D/a"), Status::kOk);
  ASSERT_EQ(c.MakeDirectory("/D/c"), Status::kOk);
  // Creation order was b, a, c. Removing b gives up its place, so creating it again puts it after
  // c.
  ASSERT_EQ(c.Remove("/D/b"), Status::kOk);
  ASSERT_EQ(c.CreateFile("/D/b"), Status::kOk);  // created again: now the newest
  std::vector<card::Entry> list;
  ASSERT_EQ(c.List("/D", "*", &list), Status::kOk);
  ASSERT_EQ(Names(list), (std::vector<std::string>{".", "..", "a", "c", "b"}));
  EXPECT_EQ(list[0].attributes, card::kDirAttributes);
  // A directory's size is its number of entries, not bytes.
  EXPECT_EQ(list[0].size, 5u);  // ".", "..", a, c, b
  EXPECT_EQ(list[2].attributes, card::kFileAttributes);
  EXPECT_EQ(list[3].attributes, card::kDirAttributes);
  EXPECT_EQ(list[3].size, 2u);  // the empty directory's own "." and ".."

  // The order and attributes survive reopening the card from the host.
  auto again = card::Card::Open(c.directory());
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->List("/D", "*", &list), Status::kOk);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", "..", "a", "c", "b"}));
  EXPECT_EQ(list[3].attributes, card::kDirAttributes);

  // ".." is two characters long, so it drops out here while "." stays.
  ASSERT_EQ(c.List("/D", "?", &list), Status::kOk);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", "a", "c", "b"}));  // "?" matches "." too
}

TEST_F(CardTest, ErrorsOfTheTree) {
  card::Card& c = Card0();
  ASSERT_EQ(c.MakeDirectory("/D"), Status::kOk);
  ASSERT_EQ(c.CreateFile("/D/f"), Status::kOk);
  uint32_t got = 0;
  uint8_t byte = 0;
  EXPECT_EQ(c.MakeDirectory("/D"), Status::kExists);
  EXPECT_EQ(c.CreateFile("/D/f"), Status::kExists);
  // kNoPath means that the parent is missing or is a file, as with /D/f/g; kNotFound means that
  // the parent is there but the last name is not.
  EXPECT_EQ(c.CreateFile("/X/f"), Status::kNoPath);
  EXPECT_EQ(c.CreateFile("/D/f/g"), Status::kNoPath);
  EXPECT_EQ(c.Read("/D/g", 0, 1, &byte, &got), Status::kNotFound);
  EXPECT_EQ(c.Read("/D", 0, 1, &byte, &got), Status::kIsDirectory);
  EXPECT_EQ(c.Write("/D/g", 0, &byte, 1), Status::kNotFound);
  EXPECT_EQ(c.Remove("/D"), Status::kNotEmpty);
  EXPECT_EQ(c.Remove("/"), Status::kInvalid);
  std::vector<card::Entry> list;
  // List takes a directory, so a missing one and a plain file are both reported as kNoPath.
  EXPECT_EQ(c.List("/X", "*", &list), Status::kNoPath);
  EXPECT_EQ(c.List("/D/f", "*", &list), Status::kNoPath);
}

TEST_F(CardTest, WritesReachTheHostAndReadBack) {
  card::Card& c = Card0();
  ASSERT_EQ(c.MakeDirectory("/D"), Status::kOk);
  ASSERT_EQ(c.CreateFile("/D/f"), Status::kOk);
  auto data = Pattern(3000, 1);
  ASSERT_EQ(c.Write("/D/f", 0, data.data(), 3000), Status::kOk);
  EXPECT_EQ(ReadHost(dir_ / "card0/D/f"), data);
  // A write past the end leaves a gap of zeros.
  uint8_t tail[4] = {9, 9, 9, 9};
  // The file ends at 3000, so bytes 3000 to 3999 become zeros and the new length is 4000 + 4 =
  // 4004.
  ASSERT_EQ(c.Write("/D/f", 4000, tail, 4), Status::kOk);
  // Filled with 0xee so that the zero checked at offset 3500 must have come from the read and not
  // from the buffer's initial state.
  std::vector<uint8_t> back(5000, 0xee);
  uint32_t got = 0;
  ASSERT_EQ(c.Read("/D/f", 0, 5000, back.data(), &got), Status::kOk);
  ASSERT_EQ(got, 4004u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
  EXPECT_EQ(back[3500], 0);
  EXPECT_EQ(back[4003], 9);
  // Reading exactly at the end succeeds with zero bytes; it is not an error.
  ASSERT_EQ(c.Read("/D/f", 4004, 10, back.data(), &got), Status::kOk);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(c.Truncate("/D/f", 10), Status::kOk);
  EXPECT_EQ(ReadHost(dir_ / "card0/D/f").size(), 10u);
  // A write over the file replaces it: zeros before the data, nothing after.
  ASSERT_EQ(c.WriteOver("/D/f", 2, tail, 4), Status::kOk);
  // Offset 2 and four bytes make a file of six; the ten bytes left by the truncate are gone,
  // unlike after a plain Write, which keeps what lies outside its range.
  EXPECT_EQ(ReadHost(dir_ / "card0/D/f"), (std::vector<uint8_t>{0, 0, 9, 9, 9, 9}));
  EXPECT_EQ(c.WriteOver("/D", 0, tail, 4), Status::kIsDirectory);
}

TEST_F(CardTest, InterruptedWriteLeavesTheOldFile) {
  card::Card& c = Card0();
  ASSERT_EQ(c.MakeDirectory("/D"), Status::kOk);
  ASSERT_EQ(c.CreateFile("/D/telvoda"), Status::kOk);
  auto old_bytes = Pattern(324, 1);
  auto new_bytes = Pattern(324, 2);
  ASSERT_EQ(c.Write("/D/telvoda", 0, old_bytes.data(), 324), Status::kOk);

  // A write puts the new contents in a .tmp- file beside the target and then renames it. Stopping
  // between the two steps stands for power lost at the worst moment.
  c.InjectInterruptBeforeRename();
  EXPECT_EQ(c.Write("/D/telvoda", 0, new_bytes.data(), 324), Status::kCardError);
  // The new bytes sit beside the file; the file itself is untouched.
  EXPECT_EQ(ReadHost(dir_ / "card0/D/.tmp-telvoda"), new_bytes);
  EXPECT_EQ(ReadHost(dir_ / "card0/D/telvoda"), old_bytes);
  std::vector<uint8_t> back(324);
  uint32_t got = 0;
  // The open card must agree with the host: after the failed write it still serves the old bytes.
  ASSERT_EQ(c.Read("/D/telvoda", 0, 324, back.data(), &got), Status::kOk);
  EXPECT_EQ(back, old_bytes);

  // After the "crash" the card is opened again: the old file, no leftovers, no stray entry.
  card::ResetPorts();
  // Dropping the ports and naming the directory again makes CardAt(0) load the card from the host.
  // The checks below go through after, since c was obtained before the reset.
  card::SetStoreDirectory(dir_ / "card0");
  card::Card& after = *card::CardAt(0);
  ASSERT_EQ(after.Read("/D/telvoda", 0, 324, back.data(), &got), Status::kOk);
  EXPECT_EQ(back, old_bytes);
  // Opening the card clears away the temporary file that the interrupted write left.
  EXPECT_FALSE(HostExists(dir_ / "card0/D/.tmp-telvoda"));
  std::vector<card::Entry> list;
  ASSERT_EQ(after.List("/D", "*", &list), Status::kOk);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", "..", "telvoda"}));
}

TEST_F(CardTest, InterruptedIndexWriteKeepsTheCardUsable) {
  card::Card& c = Card0();
  ASSERT_EQ(c.MakeDirectory("/D"), Status::kOk);
  c.InjectInterruptBeforeRename();  // hits the index update of the create
  EXPECT_EQ(c.CreateFile("/D/f"), Status::kCardError);
  std::vector<card::Entry> list;
  // A create whose index update fails must leave no entry, neither in the open card nor in the
  // index that a reopened one reads.
  ASSERT_EQ(c.List("/D", "*", &list), Status::kOk);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", ".."}));
  auto again = card::Card::Open(c.directory());
  ASSERT_EQ(again->List("/D", "*", &list), Status::kOk);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", ".."}));
  // Succeeds only if the failed attempt left nothing behind that would make the name count as
  // taken.
  EXPECT_EQ(again->CreateFile("/D/f"), Status::kOk);
}

TEST_F(CardTest, ClusterArithmetic) {
  // A file takes ceil(size / 1 KB) clusters; a directory two table entries a cluster, its "."
  // and ".." included; the root's table is the file system's own.
  struct Case {
    std::vector<uint32_t> files;
    int dir_clusters;
  };
  // With n files the table holds n + 2 entries and takes (n + 3) / 2 clusters, rounded down. For
  // the last case that is 3 clusters for 6 entries; the 33688 bytes need 33 clusters, 964 and 324
  // one each, and the empty file none.
  const Case cases[] = {
      {{}, 1},                    // ".", ".."
      {{0}, 2},                   // 3 entries -> 2 table clusters, an empty file takes none
      {{1}, 3},                   // one byte: a cluster
      {{1024, 1025}, 2 + 1 + 2},  // 4 entries -> 2 clusters
      {{964, 33688, 324, 0}, 3 + 1 + 33 + 1 + 0},  // the shooter's save set: 38
  };
  int n = 0;
  for (const Case& k : cases) {
    std::string d = "/D" + std::to_string(n++);
    // Directories of earlier cases stay on the card, so each case measures the drop from its own
    // starting count.
    int before = Card0().FreeClusters();
    ASSERT_EQ(Card0().MakeDirectory(d), Status::kOk);
    int i = 0;
    for (uint32_t size : k.files) {
      std::string f = d + "/f" + std::to_string(i++);
      ASSERT_EQ(Card0().CreateFile(f), Status::kOk);
      std::vector<uint8_t> bytes(size, 1);
      ASSERT_EQ(Card0().Write(f, 0, bytes.data(), size), Status::kOk);
    }
    EXPECT_EQ(Card0().UsedClusters(d), k.dir_clusters) << d;
    // The cost reckoned for the directory and the actual loss of free space must be the same
    // figure.
    EXPECT_EQ(before - Card0().FreeClusters(), k.dir_clusters) << d;
  }
}

TEST_F(CardTest, FullCardRefusesAndKeepsTheOldContents) {
  card::Card& c = Card0();
  ASSERT_EQ(c.CreateFile("/filler"), Status::kOk);
  // Leaves exactly two clusters free, which the 2048 bytes written to /f then use up.
  std::vector<uint8_t> big(size_t(card::kUsableClusters - 2) * card::kClusterBytes, 3);
  ASSERT_EQ(c.Write("/filler", 0, big.data(), uint32_t(big.size())), Status::kOk);
  EXPECT_EQ(c.FreeClusters(), 2);
  ASSERT_EQ(c.CreateFile("/f"), Status::kOk);  // the root's table costs nothing
  auto two = Pattern(2048, 5);
  ASSERT_EQ(c.Write("/f", 0, two.data(), 2048), Status::kOk);
  EXPECT_EQ(c.FreeClusters(), 0);
  uint8_t one = 1;
  // Byte 2048 would open a third cluster, and a new directory needs one for its table, so both are
  // refused with nothing free.
  EXPECT_EQ(c.Write("/f", 2048, &one, 1), Status::kNoSpace);
  EXPECT_EQ(c.MakeDirectory("/d"), Status::kNoSpace);
  EXPECT_EQ(ReadHost(dir_ / "card0/f"), two);
  EXPECT_EQ(c.Write("/f", 1000, &one, 1), Status::kOk);  // within its clusters
}

TEST_F(CardTest, FormatUnformatAndThePersistedFlag) {
  card::Card& c = Card0();
  ASSERT_EQ(c.CreateFile("/f"), Status::kOk);
  ASSERT_EQ(c.Unformat(), Status::kOk);
  EXPECT_FALSE(c.formatted());
  // An unformatted card reports no free space, and even its root cannot be queried; Format is what
  // brings it back.
  EXPECT_EQ(c.FreeClusters(), 0);
  EXPECT_FALSE(HostExists(dir_ / "card0/f"));
  card::Entry e;
  EXPECT_EQ(c.Stat("/", &e), Status::kUnformatted);
  EXPECT_EQ(c.CreateFile("/f"), Status::kUnformatted);
  // The unformatted state is stored on the host, so reopening must not mistake the emptied
  // directory for a new card and format it.
  auto again = card::Card::Open(c.directory());
  EXPECT_FALSE(again->formatted());
  ASSERT_EQ(c.Format(), Status::kOk);
  EXPECT_TRUE(c.formatted());
  EXPECT_EQ(c.FreeClusters(), card::kUsableClusters);
  EXPECT_EQ(c.CreateFile("/f"), Status::kOk);
}

TEST_F(CardTest, DamagedDirectoryUntilAnEntryIsRemoved) {
  card::Card& c = Card0();
  ASSERT_EQ(c.MakeDirectory("/D"), Status::kOk);
  ASSERT_EQ(c.CreateFile("/D/a"), Status::kOk);
  ASSERT_EQ(c.CreateFile("/D/b"), Status::kOk);
  ASSERT_EQ(c.Damage("/D"), Status::kOk);
  std::vector<card::Entry> list;
  EXPECT_EQ(c.List("/D", "*", &list), Status::kDamaged);
  auto again = card::Card::Open(c.directory());  // the mark is kept on the host
  EXPECT_EQ(again->List("/D", "*", &list), Status::kDamaged);
  // Damage blocks listing but not removal, and removing an entry clears the mark.
  ASSERT_EQ(c.Remove("/D/a"), Status::kOk);
  ASSERT_EQ(c.List("/D", "*", &list), Status::kOk);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", "..", "b"}));
}

TEST_F(CardTest, InjectedFailuresAndBrokenCard) {
  card::Card& c = Card0();
  // The count covers the next two operations of whatever kind: the create and the probe fail, and
  // the third call goes through.
  c.InjectFailure(Status::kCardError, 2);
  EXPECT_EQ(c.CreateFile("/a"), Status::kCardError);
  EXPECT_EQ(c.Probe(), Status::kCardError);
  EXPECT_EQ(c.CreateFile("/a"), Status::kOk);
  // Unlike an injected failure this lasts until it is switched off, and it stops even Format. The
  // contents are kept, so /a is there afterwards.
  c.SetBroken(true);
  card::Entry e;
  EXPECT_EQ(c.Stat("/a", &e), Status::kBroken);
  EXPECT_EQ(c.Format(), Status::kBroken);
  c.SetBroken(false);
  EXPECT_EQ(c.Stat("/a", &e), Status::kOk);
}

TEST(CardOpen, HostTreeWithoutIndexIsAdopted) {
  TempDir dir;
  std::filesystem::create_directories(dir / "c/SAVE");
  std::ofstream(dir / "c/SAVE/zeta", std::ios::binary) << "12345";
  std::ofstream(dir / "c/SAVE/alpha", std::ios::binary) << "x";
  std::ofstream(dir / "c/SAVE/.tmp-alpha", std::ios::binary) << "stale";
  std::ofstream(dir / "c/SAVE/" + std::string(40, 'n'), std::ios::binary) << "too long a name";
  auto c = card::Card::Open(dir / "c");
  ASSERT_NE(c, nullptr);
  std::vector<card::Entry> list;
  ASSERT_EQ(c->List("/SAVE", "*", &list), Status::kOk);
  // Adopted files are ordered by name, since zeta was written first but comes second. The stale
  // temporary file and the overlong name get no entry.
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", "..", "alpha", "zeta"}));
  EXPECT_EQ(list[3].size, 5u);
  EXPECT_FALSE(HostExists(dir / "c/SAVE/.tmp-alpha"));
  // Four table entries take 2 clusters, and the two short files take one each.
  EXPECT_EQ(c->FreeClusters(), card::kUsableClusters - 2 - 1 - 1);
}

TEST(CardPorts, StoreDirectoryDefaultAndGenerations) {
  TempDir dir;
  // Clears any port set up earlier, so that the first CardAt(0) has to fall back on the default
  // directory.
  card::ResetPorts();
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(card::DefaultStoreDirectory(), dir / "dudova/card0");
  ASSERT_NE(card::CardAt(0), nullptr);  // made empty and formatted on first use
  EXPECT_TRUE(card::CardAt(0)->formatted());
  EXPECT_TRUE(HostExists(dir / "dudova/card0/.card-index"));
  // An unset variable is removed again and not left as an empty string, so later code in the
  // process sees the environment as it was.
  if (old) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }

  card::SetStoreDirectory(dir / "mine");
  // A generation is nonzero while a card is in the port and 0 while it is empty. Putting the same
  // directory back raises it, which lets a caller notice a swap that the path alone would hide.
  uint64_t g1 = card::CardGeneration(0);
  EXPECT_NE(g1, 0u);
  EXPECT_EQ(card::CardAt(0)->directory(), dir / "mine");
  EXPECT_EQ(card::CardAt(1), nullptr);
  EXPECT_EQ(card::CardGeneration(1), 0u);
  card::RemoveCard(0);
  EXPECT_EQ(card::CardAt(0), nullptr);
  EXPECT_EQ(card::CardGeneration(0), 0u);
  ASSERT_TRUE(card::InsertCard(0, dir / "mine"));  // the same card put back: a new generation
  EXPECT_GT(card::CardGeneration(0), g1);
  ASSERT_TRUE(card::InsertCard(1, dir / "other"));
  EXPECT_NE(card::CardAt(1), nullptr);
  EXPECT_EQ(card::CardAt(2), nullptr);
  // Leaves no port on a directory that belongs to this test.
  card::ResetPorts();
}

}  // namespace
