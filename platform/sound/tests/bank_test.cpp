// Sound banks in this machine's format heard through the synthesizer stand-in: an effect message
// plays its program on a voice at the note's pitch, a one-shot effect ends with its voice, a
// stop silences it, and the sound kit plays an effect by number from its registered bank.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/core/iop_memory.h"
#include "platform/sound/bank.h"
#include "platform/sound/libsd.h"
#include "platform/sound/soundkit.h"
#include "platform/sound/synth.h"
#include "platform/sound/tests/sound_test_util.h"
#include "platform/spu/spu.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace {

using sound_test::RunOnIop;
using sound_test::Wait;

constexpr uint32_t kHeader = 0x1cf000;
constexpr uint32_t kBody = 0xd010;

// Program 0: a looping 1 kHz tone; program 1: 0.1 s of 500 Hz, once.
sound::BankFiles TestBank() {
  std::vector<int16_t> loop(28 * 12), once(4800);
  for (size_t i = 0; i < loop.size(); ++i) loop[i] = int16_t(9000 * std::sin(2 * std::numbers::pi * double(i) / 48.0));
  for (size_t i = 0; i < once.size(); ++i) once[i] = int16_t(9000 * std::sin(2 * std::numbers::pi * double(i) / 96.0));
  adpcm::EncodeOptions lo;
  lo.loop = true;
  sound::BankProgram p0, p1;
  p0.flags = 1;
  return sound::MakeBank({adpcm::Encode(loop.data(), loop.size(), lo), adpcm::Encode(once.data(), once.size())}, {p0, p1});
}

// Loads the bank as the effect server does: the header into I/O memory, the body through a
// 2048-byte buffer and the synthesizer's voice transfer.
void LoadBank(const sound::BankFiles& bank) {
  std::memcpy(iop::HostPtr<uint8_t>(kHeader), bank.header.data(), bank.header.size());
  constexpr uint32_t kPiece = 0x1df7c0;
  for (size_t at = 0; at < bank.body.size(); at += 2048) {
    size_t n = std::min<size_t>(2048, bank.body.size() - at);
    std::memcpy(iop::HostPtr<uint8_t>(kPiece), bank.body.data() + at, n);
    ASSERT_EQ(iop::sceHSyn_VoiceTrans(0, kPiece, kBody + uint32_t(at), uint32_t(n)), 0);
  }
}

void FullMasters() {
  for (int core = 0; core < 2; ++core) {
    iop::sceSdSetParam(uint16_t(sd::kMasterLeft + core), 0x3fff);
    iop::sceSdSetParam(uint16_t(sd::kMasterRight + core), 0x3fff);
  }
}

double Crossings(const std::vector<int16_t>& s, size_t from, size_t n) {
  int count = 0;
  for (size_t i = from + 1; i < from + n && i < s.size(); ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++count;
  return count * 48000.0 / double(n);
}

int Peak(const std::vector<int16_t>& s, size_t from, size_t n) {
  int p = 0;
  for (size_t i = from; i < from + n && i < s.size(); ++i) p = std::max(p, std::abs(int(s[i])));
  return p;
}

class BankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sound::ResetSynthModules();
    sound::SetEffectLength(0);
  }
};

TEST_F(BankTest, EffectMessagesPlayTheBanksPrograms) {
  sound_test::Capture cap;
  std::vector<int> stat;
  platform::Ticks t_loop = 0, t_once = 0, t_stop = 0;
  int voice = -2;
  auto r = RunOnIop([&] {
    iop::sceSdInit(0);
    FullMasters();
    sound::BankFiles bank = TestBank();
    LoadBank(bank);
    iop::HSynEnv hsyn;
    hsyn.input_count = 1;
    iop::SEInEnv sein;
    sein.port_count = 1;
    iop::sceHSyn_Init(&hsyn, 4167);
    iop::sceHSyn_Load(0, kBody, kHeader);
    iop::sceHSyn_SetVolume(0, 255);
    iop::sceSEIn_Init(&sein);
    cap.Start();
    // Note 72 is an octave above the base note: the 1 kHz loop plays at 2 kHz, centred.
    t_loop = platform::Now();
    iop::sceSEIn_PutSEMsg(0, 11, 64, 0xa0 + 0 * 0x100 + 72 * 0x10000 + 127u * 0x1000000);
    Wait(200000);
    stat.push_back(iop::sceHSyn_GetVoiceStat(0, 11, nullptr));
    voice = sound::SoundingEffects().at(0).voice;
    t_once = platform::Now();
    iop::sceSEIn_PutSEMsg(0, 12, 0, 0xa0 + 1 * 0x100 + 60 * 0x10000 + 127u * 0x1000000);
    Wait(50000);
    stat.push_back(iop::sceHSyn_GetVoiceStat(0, 12, nullptr));
    Wait(150000);
    stat.push_back(iop::sceHSyn_GetVoiceStat(0, 12, nullptr));  // the one-shot sample has ended
    t_stop = platform::Now();
    iop::sceSEIn_PutSEMsg(0, 11, 64, 0xa0 + 0 * 0x100 + 72 * 0x10000);
    stat.push_back(iop::sceHSyn_GetVoiceStat(0, 11, nullptr));
    Wait(100000);
    // A program the bank does not have: the effect is counted but not heard.
    iop::sceSEIn_PutSEMsg(0, 13, 64, 0xa0 + 5 * 0x100 + 60 * 0x10000 + 127u * 0x1000000);
    stat.push_back(iop::sceHSyn_GetVoiceStat(0, 13, nullptr));
    stat.push_back(sound::SoundingEffects().back().voice);
    cap.Stop();
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(stat, (std::vector<int>{1, 1, 0, 0, 1, -1}));
  EXPECT_GE(voice, 0);
  size_t loop_at = cap.IndexAfter(t_loop) + 2400;
  EXPECT_NEAR(Crossings(cap.left, loop_at, 4800), 4000, 40);
  EXPECT_NEAR(Crossings(cap.right, loop_at, 4800), 4000, 40);
  EXPECT_GT(Peak(cap.left, loop_at, 4800), 3000);
  EXPECT_NEAR(double(Peak(cap.left, loop_at, 4800)) / Peak(cap.right, loop_at, 4800), 1.0, 0.1);
  // Hard left: the one-shot's 500 Hz adds to the left side only.
  size_t once_at = cap.IndexAfter(t_once) + 480;
  EXPECT_GT(Peak(cap.left, once_at, 2400), Peak(cap.right, once_at, 2400) + 3000);
  // Silence once the stop's release has run.
  size_t quiet = cap.IndexAfter(t_stop) + 2400;
  EXPECT_LT(Peak(cap.left, quiet, 2400), 50);
}

TEST_F(BankTest, TheSoundKitPlaysAnEffectByNumberFromItsBank) {
  sound_test::Capture cap;
  platform::Ticks t = 0;
  int handles = 0;
  auto r = RunOnIop([&] {
    iop::sceSdInit(0);
    FullMasters();
    sound::BankFiles bank = TestBank();
    LoadBank(bank);
    uint32_t seq = iop::AllocSysMemory(iop::kAllocLow, 64);
    auto packet = [](std::vector<uint32_t> words) {
      words.resize(16, 0);
      return sound::SoundKitPacket(words.data());
    };
    int synth = packet({0x1000000, 0, 3, uint32_t(-1), kHeader, uint32_t(bank.header.size()), kBody, uint32_t(bank.body.size())});
    int port = packet({0x1000000, 0, 5, uint32_t(-1), uint32_t(synth), 0});
    int sq = packet({0x4000000, 0, 0, uint32_t(-1), seq, 64});
    int handle = packet({0x4000000, 0, 5, uint32_t(port), uint32_t(sq)});
    handles = synth > 0 && port > 0 && sq > 0 && handle > 0;
    cap.Start();
    t = platform::Now();
    packet({0x4000000, 2, uint32_t(handle), 0, 10, 0, 0});
    Wait(200000);
    cap.Stop();
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_TRUE(handles);
  size_t at = cap.IndexAfter(t) + 2400;
  EXPECT_NEAR(Crossings(cap.left, at, 4800), 2000, 30);
  EXPECT_GT(Peak(cap.left, at, 4800), 3000);
}

}  // namespace
