// Sound effects against voicesrv's effect server: an effect by number heard on a voice, bank
// sets with their ports and volumes, the engine loop's pitch changes, and refused calls.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sound/synth.h"
#include "platform/spu/spu.h"
#include "racer/core/tests/sound_fixture.h"

namespace {

class RacerSe : public sndtest::SoundLinksTest {};

using namespace voicesrv;

void Boot() {
  Sound_LoadModules();
  Sound_Init();
}

// Finds a sounding effect by port and id in a fresh snapshot of the synth, or returns null. The
// snapshot is static so that the pointer outlives the call, but the next call replaces it, so look
// the effect up again instead of keeping an earlier pointer.
const sound::SoundingEffect* Sounding(int port, uint32_t id) {
  static std::vector<sound::SoundingEffect> now;
  now = sound::SoundingEffects();
  for (const auto& e : now)
    if (e.port == port && e.effect_id == id) return &e;
  return nullptr;
}

// Copies the start of a row's send buffer into a T, which must be trivially copyable. Nothing
// checks that T is the record the queued command uses, so the caller has to name the right one,
// and read the row while it is still queued.
template <class T>
T SentRecord(int row) {
  T t;
  std::memcpy(&t, SoundRows[row].send_copy, sizeof(T));
  return t;
}

TEST_F(RacerSe, AnEffectByNumberIsHeard) {
  srvtest::Disc disc = sndtest::MakeDisc("play");
  auto r = srvtest::Run(disc, [] {
    Boot();
    // Set 0 puts bank 2 at port 1: effect 47 is its program 1.
    EXPECT_EQ(Sound_PlaySe(47), -7);
    // Queue 1's rows follow the 100 of queue 0, so its first waiting row is SoundRows[100].
    auto sent = SentRecord<SeSqSeParam>(100);
    EXPECT_EQ(SoundRows[100].function, 0x8a40u);
    EXPECT_EQ(sent.port, 1);
    // Banks 0 and 1 hold 3 + 43 = 46 effects, so bank 2 begins at number 46 and 47 - 46 = 1.
    EXPECT_EQ(sent.program, 1);
    EXPECT_EQ(sent.note, 60);
    EXPECT_EQ(sent.velocity, 127);
    EXPECT_EQ(sent.pan, 64);
    EXPECT_EQ(sent.pad, 0);
    EXPECT_EQ(sent.effect_id, 47u);
    Sound_Flush(1);
    const sound::SoundingEffect* e = Sounding(1, 47);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->program, 1);
    ASSERT_GE(e->voice, 0);
    EXPECT_TRUE(spu::VoicePlaying(0, e->voice));

    // The three banks hold 62 effects numbered from 0, so 62 is the first number past the end.
    for (int n : {62, -1, 1000}) EXPECT_EQ(Sound_PlaySe(n), 0);
    EXPECT_EQ(Sound_QueueCount(1), 0);

    // A timed pan of the sounding effect, and a stop of everything.
    EXPECT_EQ(Sound_PanSeTimed(47, 100, 16, 0), -7);
    // The flush above emptied the queue, so this command is again in row 100.
    auto pan = SentRecord<SeSqTimeParam>(100);
    EXPECT_EQ(SoundRows[100].function, 0x8b60u);
    EXPECT_EQ(pan.time, 100);
    EXPECT_EQ(pan.amount, 16);
    EXPECT_EQ(pan.effect_id, 47u);
    EXPECT_EQ(Sound_PanSeTimed(62, 100, 16, 0), -2);
    Sound_Flush(1);
    ASSERT_NE(Sounding(1, 47), nullptr);
    EXPECT_EQ(Sounding(1, 47)->pan_change, 16);
    Sound_StopAllSe(-1);
    Sound_Flush(1);
    EXPECT_EQ(Sounding(1, 47), nullptr);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// Read through a lambda without captures, so it lives outside the test; a change midway is seen by
// the next load.
int g_se_option = 3;

TEST_F(RacerSe, BankSetsRewritePortsAndLoadWithTheOptionsVolume) {
  srvtest::Disc disc = sndtest::MakeDisc("sets");
  auto r = srvtest::Run(disc, [] {
    SoundLinks.se_volume = [] { return g_se_option; };
    Boot();
    for (int i = 46; i < 62; ++i) ASSERT_EQ(SeTable[i].port, 1) << i;
    sound::ClearCalls();
    EXPECT_EQ(Sound_LoadSeSet(0, 2), 1);
    EXPECT_EQ(SeCurrentSet, 2);
    // Bank 1's effects move to port 1. Bank 2's entries keep port 1 although set 2 does not load
    // that bank, so a port alone does not tell that an effect can be heard.
    for (int i = 0; i < 62; ++i) EXPECT_EQ(SeTable[i].port, i < 3 ? 0 : 1) << i;
    EXPECT_EQ(SeTable[45].program, 42);
    auto vols = sound::CallsOf("modhsyn", 10);
    ASSERT_EQ(vols.size(), 2u);
    // Integer division gives 254 / 3 = 84. Bank 1's base is 127, where bank 2 at this port had 255
    // in set 0.
    EXPECT_EQ(vols[1].args, (std::vector<int64_t>{1, 127 * 2 / 3}));
    // Effect 10 is now bank 1's program 7 at port 1, and it is heard.
    Sound_PlaySe(10);
    Sound_Flush(1);
    ASSERT_NE(Sounding(1, 10), nullptr);
    EXPECT_EQ(Sounding(1, 10)->program, 7);

    // Already loaded: nothing is sent; forced: reloaded.
    sound::ClearCalls();
    EXPECT_EQ(Sound_LoadSeSet(0, 2), 1);
    EXPECT_EQ(Sound_QueueCount(1), 0);
    EXPECT_TRUE(sound::CallsOf("modhsyn", 6).empty());
    for (int s : {3, -1}) EXPECT_EQ(Sound_LoadSeSet(1, s), 0);
    g_se_option = 0;
    // Set 2 is already current, so only the forcing first argument makes it load again and take
    // the new option to both ports.
    EXPECT_EQ(Sound_LoadSeSet(1, 2), 1);
    EXPECT_EQ(sound::CallsOf("modhsyn", 6).size(), 2u);
    for (const auto& c : sound::CallsOf("modhsyn", 10)) EXPECT_EQ(c.args[1], 0);

    // Volumes of the current set for an option, and one port.
    sound::ClearCalls();
    Sound_SetSeVolume(5);
    Sound_Flush(1);
    vols = sound::CallsOf("modhsyn", 10);
    ASSERT_EQ(vols.size(), 2u);
    // Both banks of set 2 have base 127, and option 5 doubles it.
    EXPECT_EQ(vols[0].args, (std::vector<int64_t>{0, 254}));
    EXPECT_EQ(vols[1].args, (std::vector<int64_t>{1, 254}));
    Sound_SetSePortVolume(2, 300);  // sent as 255
    Sound_SetSePortVolume(3, 10);   // ignored
    // A count of one shows that port 3 queued nothing.
    EXPECT_EQ(Sound_QueueCount(1), 1);
    EXPECT_EQ(SoundRows[100].function, 0x8932u);
    uint32_t word;
    std::memcpy(&word, SoundRows[100].send_copy, 4);
    EXPECT_EQ(word, 255u);
    EXPECT_EQ(Sound_SetProgramVolume(-1, 16, 1), -2);

    // Another form sends nothing.
    EXPECT_EQ(Sound_LoadBank(-1, 2, 0, 0, "cdrom0:\\ZEPT\\SOUND\\SE00", 100), -2);
    std::string longer(60, 'B');
    EXPECT_EQ(Sound_LoadBank(-1, 1, 0, 0, longer.c_str(), 100), -2);
    EXPECT_EQ(Sound_QueueCount(1), 1);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// These volumes are not limited to a byte: bank 2 at option 5 gives 255 * 2 = 510. Options 6 and
// -2 count as option 3, so bank 1 gives 127 * 2 / 3 = 84 for both.
TEST_F(RacerSe, BankVolumes) {
  struct Case {
    int bank, option, volume;
  } cases[] = {{0, 0, 0}, {0, 1, 50}, {0, 3, 84}, {0, 5, 254}, {2, 3, 170}, {2, 4, 255},
               {2, 5, 510}, {1, 6, 84}, {1, -2, 84}};
  for (const Case& c : cases) EXPECT_EQ(Sound_SeBankVolume(c.bank, c.option), c.volume) << c.bank << " " << c.option;
}

// The engine loop: the pitch moves by the distance to each new target, once.
TEST_F(RacerSe, EnginePitchSendsTheDistanceToTheTarget) {
  srvtest::Disc disc = sndtest::MakeDisc("pitch");
  auto r = srvtest::Run(disc, [] {
    Boot();
    // Zeroed so that the first step's distance is measured from a pitch offset of 0.
    SeLoopRecord loop{};
    ASSERT_EQ(Sound_GetSeRecord(&loop.row, 45), -1);
    EXPECT_EQ(Sound_GetSeRecord(&loop.row, 62), -2);
    // Gives the loop an id apart from plain effect 45; the pitch and stop commands must carry it.
    loop.row.effect_id += 0x20000000;
    Sound_StartLoop(&loop);
    Sound_Flush(1);
    // The offset carries over from step to step, so the order matters. The sign comes from the
    // flag and direction 1 means down: from 150 to a target of -100 the amount is 250, direction
    // 1, and from -100 back to 0 it is 100, direction 0.
    struct Step {
      int magnitude, negative;
      bool sends;
      int amount, direction, offset;
    } steps[] = {{200, 0, true, 200, 0, 200}, {150, 0, true, 50, 1, 150},  {150, 0, false, 0, 0, 150},
                 {100, 1, true, 250, 1, -100}, {0, 0, true, 100, 0, 0},    {0, 0, false, 0, 0, 0},
                 {30, 1, true, 30, 1, -30}};
    for (const Step& s : steps) {
      Sound_EnginePitch(&loop, 32, s.magnitude, s.negative);
      EXPECT_EQ(loop.pitch_offset, s.offset) << s.magnitude;
      ASSERT_EQ(Sound_QueueCount(1), s.sends ? 1 : 0) << s.magnitude;
      if (!s.sends) continue;
      auto p = SentRecord<SeSqTimeParam>(100);
      EXPECT_EQ(SoundRows[100].function, 0x8b50u);
      EXPECT_EQ(p.amount, s.amount) << s.magnitude;
      EXPECT_EQ(p.direction, s.direction) << s.magnitude;
      EXPECT_EQ(p.time, 32);
      EXPECT_EQ(p.program, 42);
      EXPECT_EQ(p.effect_id, 45u + 0x20000000u);
      // Empties the queue so that the next step's record lands in row 100 too.
      Sound_Flush(1);
    }
    // A change dropped by a full queue leaves the offset, so the next call sends it again.
    for (int i = 0; i < kSoundQueueRows; ++i) Sound_StopAllSe(-1);
    Sound_EnginePitch(&loop, 32, 80, 0);
    EXPECT_EQ(loop.pitch_offset, -30);
    Sound_Flush(1);
    Sound_EnginePitch(&loop, 32, 80, 0);
    EXPECT_EQ(loop.pitch_offset, 80);
    // 80 - (-30) = 110. Had the offset moved with the dropped row, the distance would be 0 and
    // nothing would be sent.
    EXPECT_EQ(SentRecord<SeSqTimeParam>(100).amount, 110);
    Sound_StopLoop(&loop);
    EXPECT_EQ(loop.pitch_offset, 0);
    // The pitch change was not flushed and still holds row 100, so the stop is queued behind it.
    EXPECT_EQ(SoundRows[101].function, 0x8a60u);
    auto stop = SentRecord<SeSqSeParam>(101);
    EXPECT_EQ(stop.velocity, 0);
    EXPECT_EQ(stop.effect_id, 45u + 0x20000000u);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

}  // namespace
