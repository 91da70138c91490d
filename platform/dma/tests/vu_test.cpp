// VU1 microprograms: MPG upload, MSCAL/MSCNT running the registered routine at the right address
// with TOP/ITOP and the TOPS flip, XGKICK reaching the GS as register writes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/hardware.h"
#include "platform/dma/library.h"
#include "platform/dma/tests/fixture.h"

namespace dmatest {
namespace {

using vif::Code;

// What the registered routine sees on each start, recorded in order so that a test can compare the
// whole sequence at once.
struct Call {
  uint32_t entry, top, itop;
  bool operator==(const Call&) const = default;
};

// Registers a routine for a made-up image, uploads that image with MPG and starts it through VIF
// codes. The routine logs its calls instead of emulating instructions.
class VuTest : public DataPathTest {
 protected:
  void SetUp() override {
    DataPathTest::SetUp();
    // 64 words make 32 instructions of two words each. The words all differ, so a displaced upload
    // would not compare equal.
    for (uint32_t i = 0; i < 64; ++i) image_.push_back(0x8000033c + i * 0x10001);  // arbitrary
    // Registered after the loop because push_back may move the vector's storage. The length is in
    // bytes.
    vu::RegisterMicroprogram(1, image_.data(), uint32_t(image_.size() * 4),
                             [this](vu::Vu& vu, uint32_t entry) {
                               calls_.push_back(Call{entry, vu.Top(), vu.Itop()});
                               // Entries count instructions from the start of the image. After a
                               // start at 0, the next MSCNT enters at 6.
                               if (entry == 0) vu.SetContinue(6);
                             },
                             "test program");
  }
  void Run(std::vector<uint32_t> words) {
    while (words.size() % 4) words.push_back(0);
    for (size_t i = 0; i < words.size(); ++i) ee::Store<uint32_t>(0x200000 + uint32_t(4 * i), words[i]);
    dma::Channel* ch = dma::GetChannel(dma::kVif1);
    dma::SendNormal(ch, 0x200000, uint32_t(words.size() / 4));
    dma::Sync(ch, 0);
  }
  // MPG of the image (32 instructions) at instruction address `at`.
  std::vector<uint32_t> Mpg(uint32_t at) {
    // The NOP puts the image at the third word, so the instructions begin on a 64-bit boundary.
    std::vector<uint32_t> w = {Code(vif::kNop), Code(vif::kMpg, 32, at)};
    w.insert(w.end(), image_.begin(), image_.end());
    return w;
  }
  std::vector<uint32_t> image_;
  std::vector<Call> calls_;
};

// TOPS starts at BASE, 0x80, and each start hands it to TOP, then flips it to 0x80 + 0xc0 = 0x140
// or back. The entries are 0x108 - 0x100 = 8, then 10, 0, and 6 from SetContinue. After four
// starts TOPS is 0x80 again.
TEST_F(VuTest, MscalRunsTheRoutineWhoseImageIsThereWithTopsFlipping) {
  std::vector<uint32_t> w = Mpg(0x100);
  w.insert(w.end(), {Code(vif::kBase, 0, 0x80), Code(vif::kOffset, 0, 0xc0),
                     Code(vif::kItop, 0, 5), Code(vif::kMscal, 0, 0x108),
                     Code(vif::kItop, 0, 6), Code(vif::kMscal, 0, 0x10a),
                     Code(vif::kMscal, 0, 0x100), Code(vif::kMscnt)});
  Run(w);
  EXPECT_EQ(calls_, (std::vector<Call>{{8, 0x80, 5}, {10, 0x140, 6}, {0, 0x80, 6}, {6, 0x140, 6}}));
  // Instruction address 0x100 is byte 0x800, at eight bytes per instruction.
  EXPECT_EQ(std::memcmp(vu::Vu1().Micro() + 0x800, image_.data(), image_.size() * 4), 0);
  EXPECT_EQ(vif::Vif1().regs().top, 0x140u);
  EXPECT_EQ(vif::Vif1().regs().tops, 0x80u);
}

// The destination is TOPS + 1. 11 goes to 0x81, 22 to 0x141 after MSCAL, and 33 to 0x81 again
// after MSCNT.
TEST_F(VuTest, TopsRelativeUnpackFollowsTheFlip) {
  std::vector<uint32_t> w = Mpg(0);
  w.insert(w.end(), {Code(vif::kBase, 0, 0x80), Code(vif::kOffset, 0, 0xc0),
                     Code(vif::kStcycl, 0, 0x0404), vif::Unpack(vif::kS32, 1, 1, false, true), 11,
                     Code(vif::kMscal, 0, 0), vif::Unpack(vif::kS32, 1, 1, false, true), 22,
                     Code(vif::kMscnt), vif::Unpack(vif::kS32, 1, 1, false, true), 33});
  Run(w);
  EXPECT_EQ(vu::Vu1().Words(0x81)[0], 33u);  // 11 first, overwritten after two flips
  EXPECT_EQ(vu::Vu1().Words(0x141)[3], 22u);
}

TEST_F(VuTest, XgkickSendsThePacketThroughPath1) {
  // Registers the second half of the image, 16 instructions, as a program of its own. Only that
  // half is uploaded, so the start at 0x40 finds this routine.
  vu::RegisterMicroprogram(1, image_.data() + 32, 32 * 4, [](vu::Vu& vu, uint32_t) {
    // A packed packet: PRIM by PRE, then ST, RGBAQ (taking Q from ST) and XYZF2.
    gif::Tag t = gif::MakeTag(1, true, true, 0x16, gif::kPacked, 3, 0x412);
    uint32_t* q = vu.Words(vu.Top());
    q[0] = uint32_t(t.lo); q[1] = uint32_t(t.lo >> 32); q[2] = uint32_t(t.hi); q[3] = 0;
    float s = 0.5f, tt = 0.25f, qq = 2.0f;
    std::memcpy(&vu.Words(vu.Top() + 1)[0], &s, 4);
    std::memcpy(&vu.Words(vu.Top() + 1)[1], &tt, 4);
    std::memcpy(&vu.Words(vu.Top() + 1)[2], &qq, 4);
    uint32_t* c = vu.Words(vu.Top() + 2);
    c[0] = 0x10; c[1] = 0x20; c[2] = 0x30; c[3] = 0x80;
    uint32_t* p = vu.Words(vu.Top() + 3);
    // Z and F sit four bits up in their words: 0x123450 becomes 0x12345 and 0x7f0 becomes 0x7f.
    p[0] = 0x8000; p[1] = 0x8100; p[2] = 0x123450; p[3] = 0x7f0;
    vu.Xgkick(vu.Top());
  }, "kicker");
  std::vector<uint32_t> w = {Code(vif::kNop), Code(vif::kMpg, 16, 0x40)};
  w.insert(w.end(), image_.begin() + 32, image_.end());
  w.insert(w.end(), {Code(vif::kBase, 0, 0x200), Code(vif::kOffset, 0, 0x100),
                     Code(vif::kMscal, 0, 0x40)});
  Run(w);
  uint64_t st = 0x3e8000003f000000ull;
  // The upper half is 2.0, the Q carried over from the third word of ST; the lower half packs the
  // four colour words into bytes, red lowest.
  uint64_t rgbaq = 0x4000000080302010ull;
  uint64_t xyzf = 0x7f01234581008000ull;
  EXPECT_EQ(receiver_.writes, (std::vector<std::pair<uint8_t, uint64_t>>{
                                  {gs::kPRIM, 0x16}, {gs::kST, st}, {gs::kRGBAQ, rgbaq},
                                  {gs::kXYZF2, xyzf}}));
}

using VuDeathTest = VuTest;

TEST_F(VuDeathTest, MscalWhereNoRegisteredImageLiesHalts) {
  std::vector<uint32_t> w = Mpg(0);
  // The image fills instructions 0 to 0x1f.
  w.push_back(Code(vif::kMscal, 0, 0x20));  // just past the image
  EXPECT_DEATH(Run(w), "VU1: microprogram start at address 0x20");
}

TEST_F(VuDeathTest, AnImageChangedAfterUploadNoLongerRuns) {
  std::vector<uint32_t> w = Mpg(0);
  // Overwrites instruction 3 and then starts at 0: a change away from the entry is enough to stop
  // the image from matching.
  w.insert(w.end(), {Code(vif::kMpg, 1, 3), 0, 0, Code(vif::kMscal, 0, 0)});
  EXPECT_DEATH(Run(w), "no registered microprogram");
}

TEST_F(VuTest, Vu0RegistersKeepVf0AndVi0Fixed) {
  vu::Vu& v = vu::Vu0();
  // Writes to register 0 must have no effect: VF0 stays (0, 0, 0, 1) and VI0 stays 0, while 28 and
  // 13 show that ordinary registers do change.
  v.SetVf(0, 1, 2, 3, 4);
  v.SetVi(0, 9);
  v.SetVf(28, 1, 2, 3, 4);
  v.SetVi(13, 16);
  EXPECT_EQ(v.Vf(0), (vu::Vector{0, 0, 0, 1}));
  EXPECT_EQ(v.Vi(0), 0);
  EXPECT_EQ(v.Vf(28), (vu::Vector{1, 2, 3, 4}));
  EXPECT_EQ(v.Vi(13), 16);
  *reinterpret_cast<float*>(vu::Translate(vu::kVu0DataAddr + 0x100, 4)) = 5.0f;
  // Byte offset 0x100 is quadword 0x10, so the mapped address and Floats must reach the same
  // memory.
  EXPECT_EQ(v.Floats(0x10)[0], 5.0f);
  EXPECT_EQ(v.DataBytes(), 4096u);
}

}  // namespace
}  // namespace dmatest
