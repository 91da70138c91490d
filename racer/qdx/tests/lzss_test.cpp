// LZSS decoding and the compression container: round trips through the fixture writer, the
// decoder's own edge cases, and damaged or truncated containers.
#include <random>

#include "racer/qdx/tests/qdx_fixture.h"
#include "tools/qdx/container_writer.h"

namespace qdxtest {
namespace {

// Bytes allocated on the emulated heap. Tests take it before and after a call, and a difference
// shows a leak.
int InUse() { return ee::Mallinfo().uordblks; }

// Test names from the cases' own names.
struct CaseName {
  template <class Info>
  std::string operator()(const Info& i) const {
    return i.param.name;
  }
};

// Repeatable noise: std::mt19937 gives the same sequence for a seed on each platform, and the low
// byte of each number is kept.
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(gen());
  return v;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct RoundTrip {
  const char* name;
  std::vector<uint8_t> data;
  // Counts the packed stream without the 8-byte container header.
  size_t max_packed;  // 0: no bound checked
};

// Sizes and distances are chosen around the 4096-byte ring and the longest match of 18 bytes. A
// run costs about 2 bytes and one flag bit per 18 bytes: 9000 zeros take 500 matches, so 1000
// bytes plus 63 of flags, under the bound of 1125. In "repeat_at_4096" the first block may cost 9
// bits a byte, 4608 in all, and the repeat 227 matches or 454 bytes, with 64 to spare.
std::vector<RoundTrip> RoundTrips() {
  // Noise hardly matches within itself, so a small result for a repeated block must come from
  // matches one block back.
  const std::vector<uint8_t> block = Noise(4096, 7);
  std::vector<uint8_t> text;
  const std::string words = "the car turns into the hairpin and the engine note rises ";
  for (int i = 0; i < 3000; ++i) text.push_back(uint8_t(words[(i * 7 + i / 13) % words.size()]));
  std::vector<uint8_t> ramp(70000);
  // Runs of 300 equal bytes; the last value is 69999 / 300 = 233, so the byte does not wrap.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i / 300);
  return {
      {"one_byte", {0x5A}, 0},
      {"two_bytes", {0x00, 0xFF}, 0},
      {"incompressible", Noise(10000, 1), 0},
      {"long_run", std::vector<uint8_t>(100000, 'A'), 100000 / 8},
      {"leading_zeros", Concat(std::vector<uint8_t>(4000, 0), Noise(100, 2)), 700},
      {"zeros_past_ring", std::vector<uint8_t>(9000, 0), 9000 / 8},
      {"repeat_at_4096", Concat(block, block), 4096 * 9 / 8 + 4096 / 18 * 2 + 64},
      {"repeat_at_4095", Concat(Concat(Noise(1, 3), block), std::vector<uint8_t>(block.begin(), block.end() - 1)), 0},
      {"repeat_at_4097", Concat(Concat(block, Noise(1, 4)), block), 0},
      {"text", text, 3000 / 2},
      {"ramp", ramp, 70000 / 4},
      {"noise_then_run", Concat(Noise(4090, 5), std::vector<uint8_t>(40, 0x11)), 0},
  };
}

class LzssRoundTrip : public QdxTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(LzssRoundTrip, UnpacksToTheInput) {
  const RoundTrip& c = GetParam();
  // Both limits must give a stream that unpacks to the same bytes. The packed size is held to its
  // bound only for 256.
  for (int chain : {256, 0}) {
    qdx::LzssOptions opts;
    opts.chain_limit = chain;
    const std::vector<uint8_t> file = qdx::MakeContainer(c.data, qdx::kContainerLzss, opts);
    if (chain && c.max_packed) {
      EXPECT_LE(file.size() - 8, c.max_packed);
    }
    uint32_t size = 1234;
    // The unpacker takes over the copy made by InMemory and frees it, so only the output is freed
    // here.
    uint8_t* out = QdxComp_Unpack(InMemory(file), &size, uint32_t(file.size()));
    ASSERT_NE(out, nullptr) << "chain " << chain;
    EXPECT_EQ(ee::AddrOf(out) % 64, 0u);
    ASSERT_EQ(size, c.data.size());
    EXPECT_EQ(Bytes(out, size), c.data) << "chain " << chain;
    ee::Free(out);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, LzssRoundTrip, ::testing::ValuesIn(RoundTrips()),
                         CaseName());

// Decodes a hand-made stream into a buffer that starts as 0xCC, with a guard byte behind it.
struct Decoded {
  int32_t status;
  std::vector<uint8_t> out;  // size + 1 bytes: the guard byte last
};

// Runs the decoder on a caller's buffer, which the last argument 0 selects. The work area must
// start zeroed because matches can read ring bytes not written yet. The extra byte in the source
// block keeps an empty stream from asking for 0 bytes. The result is copied out before the blocks
// are freed.
Decoded Decode(const std::vector<uint8_t>& stream, uint32_t size) {
  auto* work = static_cast<uint8_t*>(ee::Calloc(1, kQdxLzssWorkSize));
  auto* src = static_cast<uint8_t*>(ee::Malloc(stream.size() + 1));
  if (!stream.empty()) std::memcpy(src, stream.data(), stream.size());
  auto* buf = static_cast<uint8_t*>(ee::Malloc(size + 1));
  std::memset(buf, 0xCC, size + 1);
  uint8_t* out = buf;
  Decoded d;
  d.status = QdxLzss_Decode(work, src, uint32_t(stream.size()), &out, size, 0);
  d.out.assign(buf, buf + size + 1);
  ee::Free(buf);
  ee::Free(src);
  ee::Free(work);
  return d;
}

std::vector<uint8_t> Fill(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

// Flag bits are used from the lowest up: 1 is a literal, 0 a match of two bytes. The first match
// byte is the low part of the position, the high half of the second its top 4 bits, and the low
// half the length less 3. So EE FF means position 0xFEE and length 15 + 3 = 18.
TEST_F(QdxTest, LzssUntouchedRingIsZero) {
  // Match at 4078 (0xFEE), length 18, then a literal.
  Decoded d = Decode({0x02, 0xEE, 0xFF, 'A'}, 19);
  EXPECT_EQ(d.status, QDX_OK);
  std::vector<uint8_t> want = Fill(18, 0);
  want.push_back('A');
  want.push_back(0xCC);
  EXPECT_EQ(d.out, want);
}

// Output also starts at 4078, so the match reads one byte behind the write position. The copy must
// go byte by byte; a block copy would pick up the ring's old zeros.
TEST_F(QdxTest, LzssMatchMayReadWhatItJustWrote) {
  // A literal at 4078, then a match at 4078 of 18: the literal repeated.
  Decoded d = Decode({0x01, 'x', 0xEE, 0xFF}, 19);
  EXPECT_EQ(d.status, QDX_OK);
  std::vector<uint8_t> want = Fill(19, 'x');
  want.push_back(0xCC);
  EXPECT_EQ(d.out, want);
}

// The size ends decoding, not the stream: the literal and 4 of the 18 match bytes fill the output.
// The input left over is no error.
TEST_F(QdxTest, LzssStopsInsideAMatchAtTheSize) {
  Decoded d = Decode({0x01, 'x', 0xEE, 0xFF, 0x00, 0x00}, 5);
  EXPECT_EQ(d.status, QDX_OK);
  std::vector<uint8_t> want = Fill(5, 'x');
  want.push_back(0xCC);
  EXPECT_EQ(d.out, want);
}

TEST_F(QdxTest, LzssPositionWrapsAroundTheRing) {
  // Literals "ab" land at 4078, 4079; a match at 4095 of 3 reads ring[4095], ring[0], ring[1]
  // (still zero), then the literals through a match at 4078.
  Decoded d = Decode({0x03, 'a', 'b', 0xFF, 0xF0, 0xEE, 0xF0}, 7);
  EXPECT_EQ(d.status, QDX_OK);
  EXPECT_EQ(d.out, (std::vector<uint8_t>{'a', 'b', 0, 0, 0, 'a', 'b', 0xCC}));
}

struct ShortStream {
  const char* name;
  std::vector<uint8_t> stream;
  uint32_t size;
};

class LzssShortStream : public QdxTest, public ::testing::WithParamInterface<ShortStream> {};

// Each stream ends before `size` bytes are out, at a different point: before the first flag byte,
// before a literal, between the two bytes of a match, and before the second flag byte, which is
// due after eight items.
TEST_P(LzssShortStream, IsALoadFailureAndStaysInTheBuffer) {
  const ShortStream& c = GetParam();
  Decoded d = Decode(c.stream, c.size);
  EXPECT_EQ(d.status, QDX_ERR_LOAD);
  EXPECT_EQ(d.out.back(), 0xCC);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LzssShortStream,
    ::testing::Values(ShortStream{"empty", {}, 4}, ShortStream{"flag_only", {0xFF}, 4},
                      ShortStream{"literals_run_out", {0xFF, 'a', 'b'}, 3},
                      ShortStream{"half_a_match", {0x01, 'x', 0xEE}, 19},
                      ShortStream{"no_next_flag", {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 9}),
    CaseName());

// Streams have 0 to 63 bytes and sizes run from 1 to 200. The fixed seeds make a failing round
// repeatable.
TEST_F(QdxTest, LzssGarbageNeverLeavesItsBuffers) {
  // Any bytes decode to exactly `size` bytes or fail; the guard byte behind the output stays.
  std::mt19937 gen(99);
  for (int round = 0; round < 300; ++round) {
    const std::vector<uint8_t> stream = Noise(gen() % 64, uint32_t(round));
    const uint32_t size = 1 + gen() % 200;
    Decoded d = Decode(stream, size);
    EXPECT_TRUE(d.status == QDX_OK || d.status == QDX_ERR_LOAD);
    EXPECT_EQ(d.out.back(), 0xCC) << "round " << round;
  }
}

// A size of 0 is a failure even when the decoder may allocate, and it is found before any memory
// is taken.
TEST_F(QdxTest, LzssSizeZeroAllocatesNothing) {
  auto* work = static_cast<uint8_t*>(ee::Calloc(1, kQdxLzssWorkSize));
  const uint8_t stream[] = {0xFF, 'a'};
  uint8_t* out = nullptr;
  const int before = InUse();
  EXPECT_EQ(QdxLzss_Decode(work, stream, 0, &out, 0, 1), QDX_ERR_LOAD);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(InUse(), before);
  ee::Free(work);
}

// With the last argument 1 the decoder allocates the output and stores it through the pointer; the
// caller frees it. The flag byte 0x07 marks three literals.
TEST_F(QdxTest, LzssAllocatesTheOutputWhenAsked) {
  auto* work = static_cast<uint8_t*>(ee::Calloc(1, kQdxLzssWorkSize));
  const uint8_t stream[] = {0x07, 'a', 'b', 'c'};
  uint8_t* out = nullptr;
  EXPECT_EQ(QdxLzss_Decode(work, stream, sizeof(stream), &out, 3, 1), QDX_OK);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Bytes(out, 3), (std::vector<uint8_t>{'a', 'b', 'c'}));
  ee::Free(out);
  ee::Free(work);
}

// An empty container unpacks to a non-null buffer of size 0 in both kinds, although the decoder
// itself refuses size 0. Callers can thus tell empty content from damage.
TEST_F(QdxTest, ContainerStoredAndEmpty) {
  const std::vector<uint8_t> data = Noise(300, 9);
  for (uint32_t kind : {qdx::kContainerStored, qdx::kContainerLzss}) {
    // Taken before InMemory, so the counts agree only if the unpacker also freed its input.
    const int before = InUse();
    for (const auto& content : {data, std::vector<uint8_t>{}}) {
      const std::vector<uint8_t> file = qdx::MakeContainer(content, kind);
      uint32_t size = 99;
      uint8_t* out = QdxComp_Unpack(InMemory(file), &size, uint32_t(file.size()));
      ASSERT_NE(out, nullptr) << "kind " << kind;
      EXPECT_EQ(size, content.size());
      EXPECT_EQ(Bytes(out, size), content);
      ee::Free(out);
    }
    EXPECT_EQ(InUse(), before) << "the input, work area or stream leaked";
  }
}

struct Damage {
  const char* name;
  std::vector<uint8_t> file;
};

// Two 32-bit words in the machine's byte order: the kind at offset 0, the unpacked size at offset
// 4.
std::vector<uint8_t> Header(uint32_t kind, uint32_t size) {
  std::vector<uint8_t> h(8);
  std::memcpy(h.data(), &kind, 4);
  std::memcpy(h.data() + 4, &size, 4);
  return h;
}

// Covers cut headers, an unknown kind, missing data and sizes that cannot be allocated.
// "run_size_too_large" keeps a valid stream for 6000 bytes under a header that claims 7000, so
// only the end of the input reveals the damage.
std::vector<Damage> Damages() {
  const std::vector<uint8_t> data = Noise(5000, 11);
  const std::vector<uint8_t> packed = qdx::MakeContainer(std::vector<uint8_t>(6000, 'r'));
  const std::vector<uint8_t> noisy = qdx::MakeContainer(data);
  return {
      {"no_bytes", {}},
      {"header_cut", {1, 0, 0, 0, 8, 0, 0}},
      {"unknown_kind", Concat(Header(2, 4), {1, 2, 3, 4})},
      {"stored_short", Concat(Header(0, 10), {1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"lzss_header_only", Header(1, 100)},
      {"lzss_cut_in_half", std::vector<uint8_t>(noisy.begin(), noisy.begin() + long(noisy.size() / 2))},
      {"lzss_last_byte_gone", std::vector<uint8_t>(noisy.begin(), noisy.end() - 1)},
      {"run_size_too_large", Concat(Header(1, 7000), std::vector<uint8_t>(packed.begin() + 8, packed.end()))},
      {"size_beyond_memory", Concat(Header(1, 0xFFFFFFFFu), {0xFF, 1, 2, 3})},
      {"stored_size_beyond_memory", Concat(Header(0, 0x80000000u), {1, 2, 3})},
  };
}

class DamagedContainer : public QdxTest, public ::testing::WithParamInterface<Damage> {};

// Failure must clean up as fully as success does: the input is freed, the size is set to 0 and the
// stream is given back, wherever the unpacking stopped.
TEST_P(DamagedContainer, UnpacksToNullAndFreesTheInput) {
  const Damage& c = GetParam();
  const int before = InUse();
  uint32_t size = 77;
  uint8_t* out = QdxComp_Unpack(InMemory(c.file), &size, uint32_t(c.file.size()));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(InUse(), before);
  // Every memory stream is free again.
  for (const QdxMemStream& s : QdxMemStreams) EXPECT_EQ(s.busy, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedContainer, ::testing::ValuesIn(Damages()),
                         CaseName());

// The whole path at once: the name is fixed, the file loaded and its container unpacked, with one
// buffer left for the caller to free.
TEST_F(QdxTest, ContainerLoadsFromTheDisc) {
  const std::vector<uint8_t> data = Noise(20000, 12);
  disc().files["cdrom0:\\ZEPT\\DATA\\X.BIN;1"] = qdx::MakeContainer(data);
  uint32_t size = 0;
  uint8_t* out = QdxComp_LoadFile("cdrom0:\\zept\\data\\x.bin", &size);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Bytes(out, size), data);
  ee::Free(out);
}

}  // namespace
}  // namespace qdxtest
