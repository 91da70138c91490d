// The synthesizer, sequence-player and effect-input stand-ins as the effect server drives them:
// set-up calls in order, effects sounding until stopped or for the configured time, the voice
// status the loop slots ask for, the sequence play bit, and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/iop_memory.h"
#include "platform/sound/libsd.h"
#include "platform/sound/synth.h"
#include "platform/sound/tests/sound_test_util.h"
#include "platform/spu/spu.h"

namespace {

using sound_test::RunOnIop;
using sound_test::Wait;

uint32_t Message(int program, int note, int velocity) {
  return 0xa0 + uint32_t(program & 0x7f) * 0x100 + uint32_t(note & 0x7f) * 0x10000 + uint32_t(velocity & 0x7f) * 0x1000000;
}

class SynthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sound::ResetSynthModules();
    sound::RecordCalls(true);
    sound::ClearCalls();
    sound::SetEffectLength(0);
    sound::SetSequenceLength(0);
  }
  void TearDown() override {
    sound::SetEffectLength(0);
    sound::SetSequenceLength(0);
  }
};

void SetUpAll(iop::HSynEnv* hsyn, iop::SEInEnv* sein) {
  hsyn->input_count = 2;
  sein->port_count = 2;
  sein->ports[1].synth_port = 1;
  ASSERT_EQ(iop::sceHSyn_Init(hsyn, 4167), 0);
  ASSERT_EQ(iop::sceHSyn_Load(0, 0xd010, 0x1cf000), 0);
  ASSERT_EQ(iop::sceHSyn_SetVolume(0, 200), 0);
  ASSERT_EQ(iop::sceHSyn_SESetMaxVoices(46), 0);
  ASSERT_EQ(iop::sceHSyn_SetReservVoice(0, 0x00c00000), 0);
  ASSERT_EQ(iop::sceSEIn_Init(sein), 0);
}

TEST_F(SynthTest, EffectsSoundUntilStoppedAndAnswerTheVoiceStatus) {
  std::vector<int> got;
  uint32_t status[12] = {};
  auto r = RunOnIop([&] {
    iop::HSynEnv hsyn;
    iop::SEInEnv sein;
    SetUpAll(&hsyn, &sein);
    got.push_back(iop::sceSEIn_PutSEMsg(0, 1001, 64, Message(5, 60, 100)));
    got.push_back(iop::sceSEIn_PutSEMsg(1, 1002, 0, Message(6, 62, 90)));
    Wait(500000);
    got.push_back(iop::sceHSyn_GetVoiceStat(0, 1001, status));
    got.push_back(iop::sceHSyn_GetVoiceStat(0, 1002, nullptr));  // another port's id
    got.push_back(iop::sceSEIn_MakeTimePitch(0, 1001, 0, 5, 60, 30, 200, 15));
    got.push_back(iop::sceSEIn_PutSEMsg(0, 1001, 0, Message(5, 60, 0)));  // velocity 0 stops it
    got.push_back(iop::sceHSyn_GetVoiceStat(0, 1001, nullptr));
    got.push_back(iop::sceHSyn_GetVoiceStat(1, 1002, nullptr));
    got.push_back(iop::sceHSyn_SEAllVoiceOff(1));
    got.push_back(iop::sceHSyn_GetVoiceStat(1, 1002, nullptr));
    got.push_back(iop::sceSEIn_PutSEMsg(0, 1003, 0, 0x12345678));  // not an effect message
    got.push_back(iop::sceHSyn_SetVolume(16, 1));
    got.push_back(iop::sceHSyn_SetOutputMode(2));
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  std::vector<int> want = {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, -1, -1};
  EXPECT_EQ(got, want);
  EXPECT_EQ(status[0], 1u);
  EXPECT_EQ(status[1], 5u);
  EXPECT_EQ(status[2], 60u);
  auto pitch = sound::CallsOf("modsein", 13);
  ASSERT_EQ(pitch.size(), 1u);
  EXPECT_EQ(pitch[0].args, (std::vector<int64_t>{0, 1001, 0, 5, 60, 30, 200, 15}));
  // The set-up calls were recorded in the order made, by export number.
  std::vector<int> order;
  for (const auto& c : sound::Calls())
    if (c.module == "modhsyn" && c.function != 22 && c.function != 21) order.push_back(c.function);
  EXPECT_EQ(order, (std::vector<int>{4, 6, 10, 19, 8, 10, 18}));
}

TEST_F(SynthTest, CallsAreRecordedOnlyWhileTheRecordIsOnAndAResetKeepsTheSwitch) {
  // Off: a run's calls leave the record as it was, even across a reset of the modules; on again,
  // the calls are recorded after it.
  sound::RecordCalls(false);
  auto r = RunOnIop([] {
    iop::HSynEnv hsyn;
    iop::SEInEnv sein;
    SetUpAll(&hsyn, &sein);
    iop::sceHSyn_SetVolume(0, 100);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_TRUE(sound::Calls().empty());
  sound::ResetSynthModules();
  r = RunOnIop([] {
    iop::HSynEnv hsyn;
    iop::sceHSyn_Init(&hsyn, 4167);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_TRUE(sound::Calls().empty());
  sound::RecordCalls(true);
  r = RunOnIop([] { iop::sceHSyn_SetVolume(0, 100); });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  ASSERT_EQ(sound::Calls().size(), 1u);
  EXPECT_EQ(sound::Calls()[0].function, 10);
  EXPECT_EQ(sound::Calls()[0].args, (std::vector<int64_t>{0, 100}));
}

TEST_F(SynthTest, AConfiguredLengthEndsEffectsAndSequences) {
  std::vector<int> got;
  std::vector<uint32_t> play_bits;
  auto r = RunOnIop([&] {
    sound::SetEffectLength(platform::kTicksPerSecond / 2);
    sound::SetSequenceLength(platform::kTicksPerSecond);
    iop::HSynEnv hsyn;
    iop::SEInEnv sein;
    SetUpAll(&hsyn, &sein);
    iop::MidiPort port;
    iop::MidiEnv midi;
    midi.port_count = 1;
    midi.ports[0] = &port;
    got.push_back(iop::sceMidi_MidiPlaySwitch(0, 1));  // before the player is set up
    got.push_back(iop::sceMidi_Init(&midi, 4167));
    got.push_back(iop::sceMidi_MidiPlaySwitch(0, 1));  // nothing loaded
    got.push_back(iop::sceMidi_Load(0, 0x1ce000));
    got.push_back(iop::sceMidi_SelectMidi(0, 0));
    got.push_back(iop::sceMidi_MidiSetLocation(0, 0));
    got.push_back(iop::sceMidi_MidiPlaySwitch(0, 1));
    got.push_back(iop::sceMidi_Load(1, 0x1ce000));  // outside the environment
    iop::sceSEIn_PutSEMsg(0, 7, 0, Message(1, 60, 127));
    for (int i = 0; i < 6; ++i) {
      iop::sceMidi_ATick();
      play_bits.push_back(port.status & iop::kMidiPlayBit);
      got.push_back(iop::sceHSyn_GetVoiceStat(0, 7, nullptr));
      Wait(300000);
    }
    iop::sceMidi_MidiPlaySwitch(0, 1);  // played again (a looping sequence's reload)
    iop::sceMidi_ATick();
    play_bits.push_back(port.status & iop::kMidiPlayBit);
    iop::sceMidi_MidiPlaySwitch(0, 0);
    play_bits.push_back(iop::sceMidi_PortStatus(0));
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  std::vector<int> want = {-1, 0, -1, 0, 0, 0, 0, -1, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(got, want);
  // 0, 0.3, 0.6, 0.9 s playing; 1.2 and 1.5 s ended; then played again and switched off.
  EXPECT_EQ(play_bits, (std::vector<uint32_t>{2, 2, 2, 2, 0, 0, 2, 0}));
}

// The synthesizer's voice transfer copies a bank body piece into sound memory and waits for it.
TEST_F(SynthTest, VoiceTransferCopiesIntoSoundMemory) {
  int result = 1;
  std::vector<uint8_t> got(2048);
  auto r = RunOnIop([&] {
    iop::sceSdInit(0);
    uint32_t buf = 0x1df7c0;
    for (int i = 0; i < 2048; ++i) iop::HostPtr<uint8_t>(buf)[i] = uint8_t(i ^ 0x5a);
    result = iop::sceHSyn_VoiceTrans(0, buf, 0xd010, 2048);
    spu::ReadMemory(0xd010, got.data(), 2048);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(result, 0);
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(got[size_t(i)], uint8_t(i ^ 0x5a)) << i;
}

}  // namespace
