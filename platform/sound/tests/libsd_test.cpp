// The sound library of the I/O processor, run on I/O processor threads: entry numbers, block
// transfers with their half interrupts and status, voice transfers with their end interrupt,
// two users on one channel, the IRQ address, and the effect work-area clean.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/hardware.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/sound/libsd.h"
#include "platform/sound/tests/sound_test_util.h"
#include "platform/spu/spu.h"

namespace {

using sound_test::RunOnIop;

// One record for each handler call. OnTransfer fills in block_status, OnIrq leaves it 0, and the
// tests read the records after the machine run has ended.
struct Interrupt {
  int arg = 0;            // channel, or core bits
  platform::Ticks time = 0;
  bool in_interrupt = false;
  uint32_t block_status = 0;
};
std::vector<Interrupt> g_ints;
// Negative means no semaphore: the handlers then record the interrupt without signalling.
int g_sema = -1;

// The status is sampled inside the interrupt, so it shows the half named at that moment. The
// record is stored before the signal, so a thread woken by the semaphore finds it in place.
int OnTransfer(int channel, void*) {
  g_ints.push_back({channel, platform::Now(), iop::QueryIntrContext(), iop::sceSdBlockTransStatus(int16_t(channel), 0)});
  if (g_sema >= 0) iop::iSignalSema(g_sema);
  return 1;
}

// The argument is a mask with one bit per core, so core 1 arrives here as 2.
int OnIrq(int cores, void*) {
  g_ints.push_back({cores, platform::Now(), iop::QueryIntrContext(), 0});
  if (g_sema >= 0) iop::iSignalSema(g_sema);
  return 1;
}

// The count starts at 0 and holds up to 16 signals, so an interrupt that comes before its WaitSema
// is not lost. It is a kernel call, so the tests make it inside the RunOnIop body, before any
// transfer starts.
void MakeSema() {
  iop::SemaParam sp;
  sp.initial = 0;
  sp.max = 16;
  g_sema = iop::CreateSema(sp);
}

class LibsdTest : public ::testing::Test {
 protected:
  // The semaphore id belongs to the previous test's machine run; left in place, a handler would
  // signal a stale id.
  void SetUp() override {
    g_ints.clear();
    g_sema = -1;
  }
};

// ---- Entry numbers ----------------------------------------------------------------------------

TEST_F(LibsdTest, EntriesReachTheProcessorRegistersTheyName) {
  auto r = RunOnIop([] {
    iop::sceSdInit(0);
    struct Case {
      uint16_t entry;
      uint16_t value;
      std::function<uint32_t()> read;
    };
    // The low bit of an entry selects the core, so kMasterLeft + 1 is core 1's register. The
    // values all differ, so a write that lands on another listed register shows up as a mismatch.
    std::vector<Case> cases = {
        {sd::kMasterLeft + 1, 0x1234, [] { return spu::GetCoreParam(1, spu::CoreParam::kMasterLeft); }},
        {sd::kMasterRight + 0, 0x2345, [] { return spu::GetCoreParam(0, spu::CoreParam::kMasterRight); }},
        {sd::kEffectReturnLeft, 0x3fff, [] { return spu::GetCoreParam(0, spu::CoreParam::kEffectReturnLeft); }},
        {sd::kEffectReturnRight, 0x1111, [] { return spu::GetCoreParam(0, spu::CoreParam::kEffectReturnRight); }},
        {sd::kInputLeft + 1, 0x0777, [] { return spu::GetCoreParam(1, spu::CoreParam::kInputLeft); }},
        {uint16_t(sd::Voice(1, 22) | sd::kVoiceVolumeLeft), 0x0123, [] { return spu::GetVoiceParam(1, 22, spu::VoiceParam::kVolumeLeft); }},
        {uint16_t(sd::Voice(1, 23) | sd::kVoiceVolumeRight), 0x0456, [] { return spu::GetVoiceParam(1, 23, spu::VoiceParam::kVolumeRight); }},
        {uint16_t(sd::Voice(0, 5) | sd::kVoicePitch), 0x0eaa, [] { return spu::GetVoiceParam(0, 5, spu::VoiceParam::kPitch); }},
        {uint16_t(sd::Voice(1, 22) | sd::kVoiceAdsr1), 0x000f, [] { return spu::GetVoiceParam(1, 22, spu::VoiceParam::kAdsr1); }},
        {uint16_t(sd::Voice(1, 22) | sd::kVoiceAdsr2), 0x1fc0, [] { return spu::GetVoiceParam(1, 22, spu::VoiceParam::kAdsr2); }},
    };
    for (const auto& c : cases) {
      iop::sceSdSetParam(c.entry, c.value);
      // Reading the processor directly as well as through the library matters: a set and a get
      // that mapped the entry wrongly in the same way would still agree with each other.
      EXPECT_EQ(c.read(), c.value) << std::hex << c.entry;
      EXPECT_EQ(iop::sceSdGetParam(c.entry), c.value) << std::hex << c.entry;
    }
    struct AddrCase {
      uint16_t entry;
      uint32_t value;
      std::function<uint32_t()> read;
    };
    // The last two entries are raw numbers, which pins the numbering itself and not just the
    // constants. Address 0x1fffff is the last byte of the 2 MB sound memory.
    std::vector<AddrCase> addrs = {
        {uint16_t(sd::kVoiceAddrStart + sd::Voice(1, 22)), 0x5010, [] { return spu::GetVoiceAddr(1, 22, spu::VoiceAddr::kStart); }},
        {uint16_t(sd::kVoiceAddrStart + sd::Voice(1, 23)), 0x9010, [] { return spu::GetVoiceAddr(1, 23, spu::VoiceAddr::kStart); }},
        {uint16_t(sd::kVoiceAddrLoop + sd::Voice(0, 3)), 0x7000, [] { return spu::GetVoiceAddr(0, 3, spu::VoiceAddr::kLoop); }},
        {0x1f01, 0x7010, [] { return spu::GetCoreAddr(1, spu::CoreAddr::kIrq); }},
        {0x1d00, 0x1fffff, [] { return spu::GetCoreAddr(0, spu::CoreAddr::kEffectEnd); }},
    };
    for (const auto& a : addrs) {
      iop::sceSdSetAddr(a.entry, a.value);
      EXPECT_EQ(a.read(), a.value) << std::hex << a.entry;
      EXPECT_EQ(iop::sceSdGetAddr(a.entry), a.value) << std::hex << a.entry;
    }
    // The core number is combined into the low bits of the attribute entry, as with the
    // parameters.
    iop::sceSdSetCoreAttr(sd::kAttrEffectEnable | 0, 1);
    iop::sceSdSetCoreAttr(sd::kAttrSpdifMode | 0, 0);
    iop::sceSdSetCoreAttr(sd::kAttrIrqEnable | 1, 1);
    EXPECT_EQ(spu::GetCoreAttr(0, spu::CoreAttr::kEffectEnable), 1);
    EXPECT_EQ(spu::GetCoreAttr(1, spu::CoreAttr::kIrqEnable), 1);
    EXPECT_EQ(iop::sceSdGetCoreAttr(sd::kAttrIrqEnable | 1), 1);

    // Emptied first, so the messages searched for below can only come from the calls that follow.
    platform::ClearConsoleLog();
    // 0x70 / 2 = 56 once the core bit is dropped, and a core's voices end at 23.
    iop::sceSdSetParam(0x0070, 1);   // voice 56 does not exist
    iop::sceSdSetSwitch(0x1c02, 1);  // not a switch
    // A refused read returns 0 as well as logging its entry number.
    EXPECT_EQ(iop::sceSdGetAddr(0x2030), 0u);
    EXPECT_NE(platform::ConsoleLog().find("bad entry 0x0070"), std::string::npos);
    EXPECT_NE(platform::ConsoleLog().find("bad entry 0x2030"), std::string::npos);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// ---- Block transfers ---------------------------------------------------------------------------

// 4096 bytes: two halves of two 1024-byte units; half h holds left 1000 + 1000 h and right the
// negative of that.
uint32_t FillPcm() {
  uint32_t buf = iop::AllocSysMemory(iop::kAllocLow, 4096);
  auto* s = iop::HostPtr<int16_t>(buf);
  // A unit is 512 samples: 256 for the left, then 256 for the right, not interleaved. Units 0 and
  // 1 get 1000, units 2 and 3 get 2000, so one output sample is enough to tell both the half and
  // the side.
  for (int unit = 0; unit < 4; ++unit) {
    int16_t v = int16_t(1000 + 1000 * (unit / 2));
    for (int i = 0; i < 256; ++i) {
      s[unit * 512 + i] = v;
      s[unit * 512 + 256 + i] = int16_t(-v);
    }
  }
  return buf;
}

TEST_F(LibsdTest, LoopingBlockTransferInterruptsAtEachHalfAndReportsTheHalfPlaying) {
  sound_test::Capture cap;
  platform::Ticks start = 0;
  uint32_t buf = 0;
  uint32_t after_stop = 1;
  auto r = RunOnIop([&] {
    iop::sceSdInit(0);
    MakeSema();
    iop::sceSdSetTransIntrHandler(0, OnTransfer, nullptr);
    // Block data passes through the input volume and then the master volume; with either at zero
    // the capture would hold only silence.
    for (uint16_t e : {sd::kMasterLeft, sd::kMasterRight}) iop::sceSdSetParam(e, 0x3fff);
    for (uint16_t e : {sd::kInputLeft, sd::kInputRight}) iop::sceSdSetParam(e, 0x7fff);
    buf = FillPcm();
    cap.Start();
    start = platform::Now();
    ASSERT_EQ(iop::sceSdBlockTrans(0, sd::kTransWrite | sd::kBlockLoop, buf, 4096), 0);
    // Four interrupts are two full passes over the buffer, which proves that the transfer wraps
    // round.
    for (int i = 0; i < 4; ++i) iop::WaitSema(g_sema);
    iop::sceSdBlockTrans(0, sd::kTransStop, 0, 0);
    after_stop = iop::sceSdBlockTransStatus(0, 0);
    // 20 ms gives about 960 more samples, so the last captured one lies well after the stop.
    sound_test::Wait(20000);
    cap.Stop();
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  ASSERT_EQ(g_ints.size(), 4u);
  // 4096 bytes are 1024 stereo samples of 4 bytes, so a half lasts 512 samples.
  const platform::Ticks half = 512 * spu::kTicksPerSample;
  for (size_t i = 0; i < g_ints.size(); ++i) {
    const Interrupt& in = g_ints[i];
    EXPECT_EQ(in.arg, 0);
    EXPECT_TRUE(in.in_interrupt);
    // The interrupt comes at the last sample of each half; the status then names the other half.
    EXPECT_NEAR(double(in.time - start), double(half * platform::Ticks(i + 1)), double(2 * spu::kTicksPerSample)) << i;
    // Interrupt 0 ends half 0 and must name half 1; interrupt 1 ends half 1 and must name half 0.
    EXPECT_EQ((in.block_status >> 24) & 1, (i + 1) % 2) << i;
  }
  EXPECT_EQ(after_stop, 0u);
  // What played: half 0 at +-1000, half 1 at +-2000, then half 0 again; silence after the stop.
  size_t s0 = cap.IndexAfter(start);
  // Guards the indexing below, which reaches s0 + 1124.
  ASSERT_GT(cap.left.size(), s0 + 2048);
  auto level = [&](size_t i) { return cap.left[s0 + i]; };
  EXPECT_NEAR(level(100), 1000, 20);
  EXPECT_NEAR(cap.right[s0 + 100], -1000, 20);
  EXPECT_NEAR(level(512 + 100), 2000, 40);
  EXPECT_NEAR(level(1024 + 100), 1000, 20);
  EXPECT_EQ(cap.left.back(), 0);
}

// ---- Voice transfers ---------------------------------------------------------------------------

TEST_F(LibsdTest, VoiceTransferEndsWithItsInterruptAndTheBytesInSoundMemory) {
  platform::Ticks start = 0;
  // The checks start at -1, which neither expected answer equals, so a body that never got this
  // far cannot pass.
  int check_before = -1, check_after = -1, result = 0;
  std::vector<uint8_t> got(4096);
  auto r = RunOnIop([&] {
    iop::sceSdInit(0);
    MakeSema();
    iop::sceSdSetTransIntrHandler(1, OnTransfer, nullptr);
    uint32_t buf = iop::AllocSysMemory(iop::kAllocLow, 4096);
    // 7 is odd, so each run of 256 bytes holds every byte value once, and data shifted by fewer
    // than 256 bytes would not match.
    for (int i = 0; i < 4096; ++i) iop::HostPtr<uint8_t>(buf)[i] = uint8_t(i * 7);
    start = platform::Now();
    result = iop::sceSdVoiceTrans(1, sd::kTransWrite, buf, 0x5000, 4096);
    // kStatusCheck returns at once: 0 while the transfer is running, 1 when it has finished. It
    // has to come before the wait to see the running state.
    check_before = iop::sceSdVoiceTransStatus(1, sd::kStatusCheck);
    iop::WaitSema(g_sema);
    check_after = iop::sceSdVoiceTransStatus(1, sd::kStatusCheck);
    spu::ReadMemory(0x5000, got.data(), 4096);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(result, 4096);
  EXPECT_EQ(check_before, 0);
  EXPECT_EQ(check_after, 1);
  ASSERT_EQ(g_ints.size(), 1u);
  EXPECT_EQ(g_ints[0].arg, 1);
  EXPECT_TRUE(g_ints[0].in_interrupt);
  // The duration is exact: 600 ticks of set-up plus 6 per byte, 25176 in all. No machine time may
  // pass between reading start and the transfer's beginning.
  EXPECT_EQ(g_ints[0].time - start, 600 + 6 * 4096);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(got[size_t(i)], uint8_t(i * 7)) << i;
}

TEST_F(LibsdTest, BadTransfersAreRefused) {
  // Results are collected in call order and compared as one list, so a call added here needs its
  // answer at the same place in want.
  std::vector<int> results;
  auto r = RunOnIop([&] {
    iop::sceSdInit(0);
    uint32_t buf = iop::AllocSysMemory(iop::kAllocLow, 4096);
    results.push_back(iop::sceSdVoiceTrans(2, sd::kTransWrite, buf, 0x5000, 16));
    // 0x1ffff0 + 4096 = 0x200ff0, beyond the end of the 2 MB sound memory.
    results.push_back(iop::sceSdVoiceTrans(0, sd::kTransWrite, buf, 0x1ffff0, 4096));
    results.push_back(iop::sceSdVoiceTrans(0, sd::kTransStop, buf, 0x5000, 16));
    // Two halves of 1024 bytes would be 512 each, less than one left-and-right unit.
    results.push_back(iop::sceSdBlockTrans(0, sd::kTransWrite | sd::kBlockLoop, buf, 1024));
    // This one is valid and returns 0. It keeps channel 1 occupied for the next call.
    results.push_back(iop::sceSdBlockTrans(1, sd::kTransWrite | sd::kBlockLoop, buf, 4096));
    results.push_back(iop::sceSdVoiceTrans(1, sd::kTransWrite, buf, 0x5000, 16));  // held by the loop
    iop::sceSdBlockTrans(1, sd::kTransStop, 0, 0);
    // The same call as before the stop now succeeds and returns its size, 16, which shows that the
    // stop released the channel.
    results.push_back(iop::sceSdVoiceTrans(1, sd::kTransWrite, buf, 0x5000, 16));
    results.push_back(iop::sceSdVoiceTransStatus(3, 0));
    results.push_back(iop::sceSdVoiceTrans(0, sd::kTransWrite, 0x100, 0x5000, 16));  // the kernel's memory
    results.push_back(iop::sceSdBlockTrans(0, sd::kTransWrite, 0, 1024));
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  std::vector<int> want = {sd::kErrBadChannel, sd::kErrBadArgument, sd::kErrBadArgument, sd::kErrBadArgument, 0,
                           sd::kErrBusy,       16,                  sd::kErrBadChannel, sd::kErrBadArgument,
                           sd::kErrBadArgument};
  EXPECT_EQ(results, want);
}

// Two threads share channel 0: each transfer ends with its own interrupt, in the order started,
// and each waiter finds its own bytes in place when it wakes.
TEST_F(LibsdTest, TwoUsersOnOneChannelEachGetTheirInterrupt) {
  std::vector<std::string> trace;
  auto r = RunOnIop([&] {
    iop::sceSdInit(0);
    MakeSema();
    iop::sceSdSetTransIntrHandler(0, OnTransfer, nullptr);
    uint32_t a = iop::AllocSysMemory(iop::kAllocLow, 2048);
    uint32_t b = iop::AllocSysMemory(iop::kAllocLow, 512);
    std::memset(iop::HostPtr<uint8_t>(a), 0xaa, 2048);
    std::memset(iop::HostPtr<uint8_t>(b), 0xbb, 512);
    // Thread B holds references to this body's locals, so the body must not return before this is
    // set.
    bool done_b = false;
    sound_test::StartIopThread([&] {
      trace.push_back("B start " + std::to_string(iop::sceSdVoiceTrans(0, sd::kTransWrite, b, 0x8000, 512)));
      // B waits on the channel's status and leaves the semaphore to A, which therefore receives
      // the signals of both transfers.
      iop::sceSdVoiceTransStatus(0, sd::kStatusWait);
      uint8_t x = 0;
      spu::ReadMemory(0x8000 + 511, &x, 1);
      trace.push_back("B done " + std::to_string(x));
      done_b = true;
    }, 30);
    // A queued transfer still reports its full size at once; the caller cannot tell from the
    // result that it has to wait its turn.
    trace.push_back("A start " + std::to_string(iop::sceSdVoiceTrans(0, sd::kTransWrite, a, 0x6000, 2048)));
    iop::WaitSema(g_sema);
    uint8_t x = 0, y = 0;
    // The last byte of A's area and the first of B's: the first is still 0, the second already
    // 0xbb, which is 187.
    spu::ReadMemory(0x6000 + 2047, &x, 1);
    spu::ReadMemory(0x8000, &y, 1);
    trace.push_back("A int " + std::to_string(x) + " " + std::to_string(y));
    // The second signal is for A's own transfer.
    iop::WaitSema(g_sema);
    while (!done_b) platform::Spin();
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  // B (priority 30) starts first, A's transfer waits behind it.
  std::vector<std::string> want = {"B start 512", "A start 2048", "A int 0 187", "B done 187"};
  // The first interrupt is B's: A finds B's bytes but not yet its own.
  EXPECT_EQ(trace, want);
  ASSERT_EQ(g_ints.size(), 2u);
  // A's transfer starts at the moment B's ends, so the gap is exactly A's own duration: 600 +
  // 12288 = 12888 ticks.
  EXPECT_EQ(g_ints[1].time - g_ints[0].time, 600 + 6 * 2048);
}

// ---- IRQ address -------------------------------------------------------------------------------

TEST_F(LibsdTest, IrqAddressInterruptsWhenAPlayingVoiceReachesIt) {
  platform::Ticks keyon = 0;
  auto r = RunOnIop([&] {
    iop::sceSdInit(0);
    MakeSema();
    iop::sceSdSetSpu2IntrHandler(OnIrq, nullptr);
    std::vector<uint8_t> blocks(16 * 40, 0);
    // The second byte of each 16-byte block holds its flags: 4 marks the loop start, 2 repeat, 1
    // the end. Block 0 has 6, block 39 has 3 and jumps back to block 0, so the voice passes the
    // IRQ address again and again.
    for (int b = 0; b < 40; ++b) blocks[size_t(b * 16 + 1)] = b == 0 ? 6 : (b == 39 ? 3 : 2);
    spu::WriteMemory(0x7000, blocks.data(), uint32_t(blocks.size()));
    uint16_t v = sd::Voice(1, 22);
    // Pitch 0x1000 plays one source sample per output sample, which lets the times below be
    // counted in blocks of 28 samples.
    iop::sceSdSetParam(v | sd::kVoicePitch, 0x1000);
    iop::sceSdSetAddr(sd::kVoiceAddrStart + v, 0x7000);
    // The address and its enable are set before the key-on, so the first pass over block 10 cannot
    // be missed.
    iop::sceSdSetAddr(sd::kAddrIrq | 1, 0x7000 + 10 * 16);
    iop::sceSdSetCoreAttr(sd::kAttrIrqEnable | 1, 1);
    keyon = platform::Now();
    iop::sceSdSetSwitch(sd::kSwitchKeyOn | 1, 1u << 22);
    iop::WaitSema(g_sema);
    // Fires once; re-armed by clearing and setting the enable.
    iop::sceSdSetCoreAttr(sd::kAttrIrqEnable | 1, 0);
    iop::sceSdSetCoreAttr(sd::kAttrIrqEnable | 1, 1);
    iop::WaitSema(g_sema);
    iop::sceSdSetSwitch(sd::kSwitchKeyOff | 1, 1u << 22);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  ASSERT_EQ(g_ints.size(), 2u);
  EXPECT_EQ(g_ints[0].arg, 2);
  EXPECT_TRUE(g_ints[0].in_interrupt);
  // Ten blocks come before the address: 280 samples after the key-on, give or take two.
  EXPECT_NEAR(double(g_ints[0].time - keyon), double(10 * 28 * spu::kTicksPerSample), double(2 * spu::kTicksPerSample));
  // The second hit is one loop of 40 blocks later.
  EXPECT_NEAR(double(g_ints[1].time - g_ints[0].time), double(40 * 28 * spu::kTicksPerSample), double(2 * spu::kTicksPerSample));
}

// ---- Effects -----------------------------------------------------------------------------------

TEST_F(LibsdTest, EffectAttributesAndTheWorkAreaClean) {
  int before = -1, after = -1, clean = -1;
  std::vector<uint8_t> area;
  uint32_t start = 0;
  sd::EffectAttr got;
  auto r = RunOnIop([&] {
    iop::sceSdInit(0);
    // The end address fixes the top of the work area; the library works out the start from it and
    // the mode's size.
    iop::sceSdSetAddr(sd::kAddrEffectEnd | 0, 0x1fffff);
    sd::EffectAttr a;
    a.core = 0;
    a.mode = 0x103;
    a.depth_left = 0x1000;
    a.depth_right = -0x1000;
    a.delay = 3;
    a.feedback = 4;
    // A non-zero fill, written before the clean, so that zeros read back later can only come from
    // the library.
    std::vector<uint8_t> junk(sd::EffectAreaSize(3), 0x5a);
    start = 0x200000 - uint32_t(junk.size());
    spu::WriteMemory(start, junk.data(), uint32_t(junk.size()));
    a.mode = 0x003;
    EXPECT_EQ(iop::sceSdSetEffectAttr(&a), 0);
    iop::sceSdGetEffectAttr(0, &got);
    // The clean for core 0 runs as a voice transfer on channel 1, which is why channel 1's status
    // is polled next.
    clean = iop::sceSdCleanEffectWorkArea(0, 1, 3);
    before = iop::sceSdVoiceTransStatus(1, sd::kStatusCheck);
    after = iop::sceSdVoiceTransStatus(1, sd::kStatusWait);
    area.resize(junk.size());
    // Read only after kStatusWait has returned; earlier, part of the fill could still be there.
    spu::ReadMemory(start, area.data(), uint32_t(area.size()));
    EXPECT_EQ(iop::sceSdGetAddr(sd::kAddrEffectStart | 0), start);
    // An unknown mode has no area size and must be refused with a negative result.
    EXPECT_LT(iop::sceSdCleanEffectWorkArea(0, 1, 77), 0);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(got.mode, 3);
  EXPECT_EQ(got.depth_left, 0x1000);
  // A negative depth must come back with its sign intact.
  EXPECT_EQ(got.depth_right, -0x1000);
  EXPECT_EQ(got.delay, 3);
  EXPECT_EQ(got.feedback, 4);
  EXPECT_EQ(clean, 0);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 1);
  for (size_t i = 0; i < area.size(); ++i) ASSERT_EQ(area[i], 0) << i;
}

}  // namespace
