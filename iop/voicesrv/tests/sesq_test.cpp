// The effect and sequence server through server 0x12346: banks loaded into sound and I/O
// memory, the enable that sets the platform modules up, effects, effect loops replayed by the
// tick thread, sequences, and the reply word that unhandled commands leave alone.
#include <gtest/gtest.h>

#include "iop/voicesrv/tests/voicesrv_client.h"
#include "platform/core/console.h"
#include "platform/core/hardware.h"
#include "platform/core/iop_memory.h"
#include "platform/disc/drive.h"
#include "platform/sound/synth.h"

namespace {

using namespace vstest;
using namespace voicesrv;
using srvtest::Disc;
using srvtest::WaitFor;
using srvtest::WaitUs;

// The i / 251 term breaks the 256-byte period that i * 13 alone would have, so a piece stored at
// the wrong multiple of 256 or 2048 shows up. With seed 1, byte 0 is 1, while byte 2048 is 1 + 8 =
// 9, since 2048 * 13 is 0 modulo 256.
std::vector<uint8_t> Bytes(uint32_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = uint8_t(i * 13 + seed + i / 251);
  return v;
}
// The tag replaces the first eight bytes of the pattern, so n must be at least 8. The bytes after
// it still depend on the seed, which tells one header from another.
std::vector<uint8_t> Header(uint32_t n, uint8_t seed) {
  auto v = Bytes(n, seed);
  std::memcpy(v.data(), "IECSsreV", 8);
  return v;
}

// Bank 0: a body of 5000 bytes (not a multiple of the 2048-byte pieces), bank 1: 4096 bytes
// (a multiple: the last read gives nothing).
Disc MakeDisc(const std::string& tag) {
  // Each file has its own seed, so a comparison also shows which file was loaded. BADHD.HD is
  // built with Bytes and so lacks the tag that Header writes; its body is an ordinary one.
  Disc d(tag, {{"ZEPT/SOUND/SE00.BD", Bytes(5000, 1)}, {"ZEPT/SOUND/SE00.HD", Header(300, 2)},
               {"ZEPT/SOUND/SE01.BD", Bytes(4096, 3)}, {"ZEPT/SOUND/SE01.HD", Header(200, 4)},
               {"ZEPT/SOUND/BADHD.BD", Bytes(100, 5)}, {"ZEPT/SOUND/BADHD.HD", Bytes(64, 6)},
               {"ZEPT/SOUND/SONG.SQ", Header(0x8000, 7)}});
  return d;
}

// The name goes without an extension: the server derives the .BD and .HD names from it. The copy
// stops one byte short of the field's end, so the last byte stays as the record was created.
int32_t LoadBank(uint32_t fno, int slot, int port, const std::string& name, uint16_t volume = 100) {
  SeSqBankParam p;
  p.slot = uint8_t(slot);
  p.port = uint8_t(port);
  p.volume = volume;
  std::strncpy(p.name, name.c_str(), sizeof(p.name) - 1);
  return SeSqRecord(fno | 0x8000, p);
}

// Program, note and velocity are passed on unmasked, so a test can hand the server values above 7
// bits and see what it makes of them.
SeSqSeParam Effect(int port, int program, int note, int velocity, int pan, uint32_t id) {
  SeSqSeParam e;
  e.port = int16_t(port);
  e.program = int16_t(program);
  e.note = int16_t(note);
  e.velocity = int16_t(velocity);
  e.pan = uint8_t(pan);
  e.effect_id = id;
  return e;
}

// Port and id must both match, because one id can sound on two ports at once, as the stereo effect
// does.
bool Sounding(int port, uint32_t id) {
  for (const auto& e : sound::SoundingEffects())
    if (e.port == port && e.effect_id == id) return true;
  return false;
}

// Load order fixes the addresses the tests expect. Bodies go upward from 0xd010, so bank 1 starts
// at 0xd010 + 5000 = 0xe398. Headers go downward from 0x1cf7c0, giving 0x1cf694 for bank 0 (300
// bytes) and 0x1cf5cc for bank 1 (200 more). A failed ASSERT leaves this helper alone; the calling
// test body goes on.
void BootAndLoadTwo() {
  Boot();
  ASSERT_EQ(Vag(VAG_CMD_INIT), -1);
  ASSERT_EQ(SeSq(SESQ_CMD_INIT), -1);
  ASSERT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN_LOOP, 0, 0, "cdrom0:\\ZEPT\\SOUND\\SE00", 127), -1);
  ASSERT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN, 1, 1, "cdrom0:\\ZEPT\\SOUND\\SE01", 255), -1);
}

TEST(VoicesrvSeSq, BanksLandInSoundAndIoMemoryAndEnableSetsTheModulesUp) {
  Disc disc = MakeDisc("banks");
  auto r = srvtest::Run(disc, [] {
    sound::ClearCalls();
    BootAndLoadTwo();
    std::vector<uint8_t> got(5000);
    spu::ReadMemory(0xd010, got.data(), 5000);
    EXPECT_EQ(got, Bytes(5000, 1));
    got.resize(4096);
    // The second body follows the first with no padding: 5000 is not rounded up to a 16-byte block
    // or to a 2048-byte piece.
    spu::ReadMemory(0xd010 + 5000, got.data(), 4096);
    EXPECT_EQ(got, Bytes(4096, 3));
    EXPECT_EQ(std::memcmp(iop::Translate(0x1cf7c0 - 300, 300), Header(300, 2).data(), 300), 0);
    EXPECT_EQ(std::memcmp(iop::Translate(0x1cf7c0 - 500, 200), Header(200, 4).data(), 200), 0);

    EXPECT_EQ(SeSq(SESQ_CMD_ENABLE | 0x8000), -1);
    auto init = sound::CallsOf("modhsyn", 4);
    ASSERT_EQ(init.size(), 1u);
    // The first argument counts the ports in use, here two. The second is the tick period in
    // microseconds: 1,000,000 / 4167 is about 240 ticks a second.
    EXPECT_EQ(init[0].args, (std::vector<int64_t>{2, 4167}));
    auto loads = sound::CallsOf("modhsyn", 6);
    ASSERT_EQ(loads.size(), 2u);
    // The arguments are the port, the body's address in sound memory and the header's address in
    // I/O memory.
    EXPECT_EQ(loads[0].args, (std::vector<int64_t>{0, 0xd010, 0x1cf7c0 - 300}));
    EXPECT_EQ(loads[1].args, (std::vector<int64_t>{1, 0xd010 + 5000, 0x1cf7c0 - 500}));
    auto vols = sound::CallsOf("modhsyn", 10);
    ASSERT_EQ(vols.size(), 2u);
    EXPECT_EQ(vols[0].args, (std::vector<int64_t>{0, 127}));
    // A volume of 255 reaches the module as it was sent, not cut to 127.
    EXPECT_EQ(vols[1].args, (std::vector<int64_t>{1, 255}));
    EXPECT_EQ(sound::CallsOf("modhsyn", 19).at(0).args, (std::vector<int64_t>{46}));
    EXPECT_EQ(sound::CallsOf("modhsyn", 8).at(0).args, (std::vector<int64_t>{0, 0x00c00000}));
    EXPECT_EQ(sound::CallsOf("modhsyn", 15).size(), 1u);
    EXPECT_EQ(sound::CallsOf("modsein", 4).at(0).args, (std::vector<int64_t>{2}));
    EXPECT_TRUE(sound::CallsOf("modmidi", 4).empty());  // no sequence

    // About 240 ticks a second drive the three modules.
    size_t before = sound::CallsOf("modhsyn", 5).size();
    WaitUs(1'000'000);
    size_t ticks = sound::CallsOf("modhsyn", 5).size() - before;
    EXPECT_GE(ticks, 238u);
    EXPECT_LE(ticks, 242u);

    // INIT stops the tick work and throws the loads away: the next bank lands at the start.
    EXPECT_EQ(SeSq(SESQ_CMD_INIT), -1);
    // The count is taken after INIT has replied. If the tick work still ran, 100 ms would add
    // about 24 calls.
    before = sound::CallsOf("modhsyn", 5).size();
    WaitUs(100'000);
    EXPECT_EQ(sound::CallsOf("modhsyn", 5).size(), before);
    ASSERT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN, 0, 0, "cdrom0:\\ZEPT\\SOUND\\SE01"), -1);
    got.resize(4096);
    spu::ReadMemory(0xd010, got.data(), 4096);
    EXPECT_EQ(got, Bytes(4096, 3));
  });
  // Checked outside the body, so a run that ends in another way than by the body's return fails
  // here, with its message.
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvSeSq, FailedLoadsLeaveTheCursors) {
  Disc disc = MakeDisc("badbank");
  auto r = srvtest::Run(disc, [] {
    Boot();
    SeSq(SESQ_CMD_INIT);
    platform::ClearConsoleLog();
    // The body file is present and readable; the header without its tag is what gets this bank
    // refused.
    EXPECT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN, 0, 0, "cdrom0:\\ZEPT\\SOUND\\BADHD"), -2);
    EXPECT_NE(platform::ConsoleLog().find("Not HD File"), std::string::npos);
    EXPECT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN, 0, 0, "cdrom0:\\ZEPT\\SOUND\\NOBANK"), -2);
    EXPECT_NE(platform::ConsoleLog().find("Se_BdHdOpen : cdrom0:\\ZEPT\\SOUND\\NOBANK.BD;1 open retry !!\n"),
              std::string::npos);
    // Slots run from 0 to 7, so 8 is the first number out of range.
    EXPECT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN, 8, 0, "cdrom0:\\ZEPT\\SOUND\\SE01"), -2);  // slot 8
    SeSqBankParam unterminated;
    // The name field is filled to its last byte with no NUL. The server has to refuse it instead
    // of reading on past the record.
    std::memset(unterminated.name, 'A', sizeof(unterminated.name));
    EXPECT_EQ(SeSqRecord(SESQ_CMD_BDHD_OPEN, unterminated), -2);
    // The bad loads moved nothing: a good one lands at the cursors' starts.
    ASSERT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN, 0, 0, "cdrom0:\\ZEPT\\SOUND\\SE01"), -1);
    std::vector<uint8_t> got(4096);
    spu::ReadMemory(0xd010, got.data(), 4096);
    EXPECT_EQ(got, Bytes(4096, 3));
    // Had the refused BADHD bank kept its room, this header would lie 64 bytes lower and the body
    // 100 bytes higher.
    EXPECT_EQ(std::memcmp(iop::Translate(0x1cf7c0 - 200, 200), Header(200, 4).data(), 200), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvSeSq, BanksThatDoNotFitAreRefusedInBothForms) {
  Disc disc = MakeDisc("big");
  // The body would end at 0xd010 + 0x1d0000 = 0x1dd010, so the room for bodies stops before that
  // address.
  disc.Add("ZEPT/SOUND/HUGE.BD", std::vector<uint8_t>(0x1d0000, 0));  // over the bodies' room
  disc.Add("ZEPT/SOUND/HUGE.HD", Header(64, 1));
  disc.Add("ZEPT/SOUND/TALL.BD", Bytes(16, 1));
  disc.Add("ZEPT/SOUND/TALL.HD", Header(0x50000, 1));  // over the headers' room
  auto r = srvtest::Run(disc, [] {
    Boot();
    SeSq(SESQ_CMD_INIT);
    EXPECT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN, 0, 0, "cdrom0:\\ZEPT\\SOUND\\HUGE"), -2);
    // The looping form tries again when a file is missing, but a bank that is too big can never
    // fit. It must be refused at once, or this waiting call would not return.
    EXPECT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN_LOOP, 0, 0, "cdrom0:\\ZEPT\\SOUND\\HUGE"), -2);
    EXPECT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN_LOOP, 0, 0, "cdrom0:\\ZEPT\\SOUND\\TALL"), -2);
    EXPECT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN, 0, 0, "cdrom0:\\ZEPT\\SOUND\\SE00"), -1);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvSeSq, RetryingLoadWaitsForAMissingFile) {
  Disc disc = MakeDisc("retry");
  auto r = srvtest::Run(disc, [] {
    Boot();
    SeSq(SESQ_CMD_INIT);
    // Only the header is hidden, so the load finds the body and still has to wait for the second
    // file.
    disc::HideFile("cdrom0:\\ZEPT\\SOUND\\SE00.HD;1");
    SeSqBankParam p;
    p.volume = 127;
    std::strcpy(p.name, "cdrom0:\\ZEPT\\SOUND\\SE00");
    // A waiting call would block this thread, and this thread is the one that has to bring the
    // file back with ClearFaults.
    srvtest::CallNoWait(&g_sesq, SESQ_CMD_BDHD_OPEN_LOOP, &p, 64);
    int32_t reply = 0;
    WaitUs(200'000);
    EXPECT_FALSE(srvtest::Poll(&g_sesq, &reply));
    disc::ClearFaults();
    EXPECT_TRUE(WaitFor([&] { return srvtest::Poll(&g_sesq, &reply); }, 200'000));
    EXPECT_EQ(reply, -1);
    std::vector<uint8_t> got(5000);
    // The failed attempts must not move the cursor: the body still lands at the very start.
    spu::ReadMemory(0xd010, got.data(), 5000);
    EXPECT_EQ(got, Bytes(5000, 1));
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvSeSq, EffectsPlayStopAndChange) {
  Disc disc = MakeDisc("effects");
  auto r = srvtest::Run(disc, [] {
    BootAndLoadTwo();
    ASSERT_EQ(SeSq(SESQ_CMD_ENABLE), -1);
    sound::ClearCalls();
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_PLAY | 0x8000, Effect(1, 0x85, 60, 127, 64, 42)), -1);
    auto put = sound::CallsOf("modsein", 7);
    ASSERT_EQ(put.size(), 1u);
    // Program, note and velocity keep 7 bits each.
    EXPECT_EQ(put[0].args, (std::vector<int64_t>{1, 42, 64, 0xa0 + 0x05 * 0x100 + 60 * 0x10000 + 127 * 0x1000000}));
    EXPECT_TRUE(Sounding(1, 42));
    SeSqTimeParam t;
    t.port = 1, t.program = 5, t.note = 60, t.time = 32, t.amount = 200, t.direction = 0, t.effect_id = 42;
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_TIME_PITCH, t), -1);
    t.direction = 1;
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_TIME_PITCH, t), -1);
    // The field is unsigned, so -20 travels as 0xffec. The pan call must read it back as a signed
    // number.
    t.amount = uint16_t(-20);
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_TIME_PAN, t), -1);
    t.direction = 0;
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_TIME_PAN, t), -1);
    auto pitch = sound::CallsOf("modsein", 13);
    ASSERT_EQ(pitch.size(), 2u);
    // Time comes before amount here. The last argument carries the direction: 14 for 0 and 15 for
    // 1.
    EXPECT_EQ(pitch[0].args, (std::vector<int64_t>{1, 42, 0, 5, 60, 32, 200, 14}));
    EXPECT_EQ(pitch[1].args.back(), 15);
    auto pan = sound::CallsOf("modsein", 12);
    ASSERT_EQ(pan.size(), 2u);
    EXPECT_EQ(pan[0].args[6], -20);
    // Direction was still 1 when the first pan record went out, hence 13; the second, with
    // direction 0, gives 12.
    EXPECT_EQ(pan[0].args[7], 13);
    EXPECT_EQ(pan[1].args[7], 12);
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_STOP, Effect(1, 5, 60, 99, 64, 42)), -1);
    EXPECT_FALSE(Sounding(1, 42));
    // A stop is the same call as a play with velocity 0. The record's velocity of 99 and pan of 64
    // are dropped, leaving 0x003c05a0.
    EXPECT_EQ(sound::CallsOf("modsein", 7).back().args, (std::vector<int64_t>{1, 42, 0, 0xa0 + 0x500 + 60 * 0x10000}));

    // The combined play: the effect, then the pitch change, then the volume change.
    SeSqMakeParam m;
    m.se = Effect(0, 1, 62, 100, 32, 7);
    m.volume_amount = 50, m.volume_time = 10, m.pitch_amount = 300, m.pitch_time = 20, m.pitch_direction = 1;
    sound::ClearCalls();
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_MAKE_PLAY, m), -1);
    ASSERT_EQ(sound::Calls().size(), 3u);
    EXPECT_EQ(sound::Calls()[0].function, 7);
    EXPECT_EQ(sound::Calls()[1].args, (std::vector<int64_t>{0, 7, 0, 1, 62, 20, 300, 15}));
    EXPECT_EQ(sound::Calls()[2].function, 11);
    // As in the pitch call, argument 5 is the time and argument 6 the amount.
    EXPECT_EQ(sound::Calls()[2].args[5], 10);
    EXPECT_EQ(sound::Calls()[2].args[6], 50);

    SeSqStereoParam st;
    st.port[0] = 0, st.port[1] = 1, st.program[0] = 2, st.program[1] = 3, st.note[0] = st.note[1] = 60;
    st.velocity[0] = st.velocity[1] = 100, st.effect_id = 9;
    // One record starts two effects, one on each port, under the shared id 9; the stop has to end
    // both.
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_STEREO_PLAY, st), -1);
    EXPECT_TRUE(Sounding(0, 9) && Sounding(1, 9));
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_STEREO_STOP, st), -1);
    EXPECT_FALSE(Sounding(0, 9) || Sounding(1, 9));

    SeSqRecord(SESQ_CMD_SE_PLAY, Effect(0, 1, 60, 100, 64, 1));
    SeSqRecord(SESQ_CMD_SE_PLAY, Effect(1, 1, 60, 100, 64, 2));
    // The port is added to the command number, so this stops port 1 and must leave the effect on
    // port 0 sounding.
    EXPECT_EQ(SeSq(SESQ_CMD_SE_PORT_STOP + 1), -1);
    EXPECT_TRUE(Sounding(0, 1));
    EXPECT_FALSE(Sounding(1, 2));
    EXPECT_EQ(SeSq(SESQ_CMD_SE_ALL_OFF | 0x8000), -1);
    EXPECT_TRUE(sound::SoundingEffects().empty());
    EXPECT_EQ(SeSq(SESQ_CMD_SE_PORT_STOP + 8), -2);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvSeSq, LoopedEffectIsPlayedAgainWheneverItStops) {
  Disc disc = MakeDisc("loops");
  auto r = srvtest::Run(disc, [] {
    BootAndLoadTwo();
    ASSERT_EQ(SeSq(SESQ_CMD_ENABLE), -1);
    sound::SetEffectLength(20'000 * platform::kTicksPerMicrosecond);  // each sounding lasts 20 ms
    sound::ClearCalls();
    // The loop slot is added to the command number: this is slot 2. The call stores the record,
    // and the tick thread does the playing.
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_LOOP + 2, Effect(1, 3, 60, 127, 64, 77)), -1);
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_LOOP + 2, Effect(1, 4, 60, 127, 64, 78)), -2);  // taken
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_LOOP + 5, Effect(1, 4, 60, 127, 64, 78)), -2);  // five slots
    // 6000 microseconds cover at least one 4167-microsecond tick. A second tick in that time finds
    // the 20 ms effect still sounding and does not play it again.
    WaitUs(6000);  // the next tick plays it
    EXPECT_TRUE(Sounding(1, 77));
    EXPECT_EQ(sound::CallsOf("modsein", 7).size(), 1u);
    WaitUs(100'000);
    size_t plays = sound::CallsOf("modsein", 7).size();
    // A replay waits for the tick after the effect ends, so plays are five ticks, or 20.8 ms,
    // apart. In the 106 ms since the record was stored that makes five or six, depending on when
    // the first tick fell.
    EXPECT_GE(plays, 5u);  // again after each 20 ms
    EXPECT_LE(plays, 6u);
    for (const auto& c : sound::CallsOf("modsein", 7)) EXPECT_EQ(c.args[1], 77);  // the old record stayed
    // An update needs the same port, id and program.
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_LOOP_UPDATE + 2, Effect(1, 4, 60, 127, 64, 77)), -2);
    // Note, velocity and pan may differ from the stored record.
    EXPECT_EQ(SeSqRecord(SESQ_CMD_SE_LOOP_UPDATE + 2, Effect(1, 3, 70, 90, 10, 77)), -1);
    EXPECT_EQ(SeSq(SESQ_CMD_SE_LOOP_STOP + 2), -1);
    EXPECT_FALSE(Sounding(1, 77));
    plays = sound::CallsOf("modsein", 7).size();
    WaitUs(100'000);
    // A record left in the slot would have been played four or five more times in these 100 ms.
    EXPECT_EQ(sound::CallsOf("modsein", 7).size(), plays);
    EXPECT_EQ(SeSq(SESQ_CMD_SE_LOOP_STOP + 2), -2);  // free now
    sound::SetEffectLength(0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvSeSq, SequencesPlayOnceOrLoopAndAreReloadedAtTheirEnd) {
  Disc disc = MakeDisc("seq");
  auto r = srvtest::Run(disc, [] {
    BootAndLoadTwo();
    // The six bytes before the name begin with sequence slot 0, bank slot 1 and port 2. That
    // leaves 64 - 6 = 58 bytes for the name and its NUL.
    std::vector<uint8_t> name = srvtest::NameBlock("cdrom0:\\ZEPT\\SOUND\\SONG.SQ", {0, 1, 2, 0, 80, 0});
    EXPECT_EQ(SeSqBlock(SESQ_CMD_SQ_OPEN, name.data(), 64), -1);  // 0x8000 bytes: bit 15 set
    // Sequences share the downward cursor with the bank headers, so this one starts 0x8000 below
    // bank 1's header, at 0x1c75cc.
    EXPECT_EQ(std::memcmp(iop::Translate(0x1cf7c0 - 500 - 0x8000, 0x8000), Header(0x8000, 7).data(), 0x8000), 0);
    // A 57-character name fills its field with the NUL in the block's last byte.
    std::vector<uint8_t> longname = srvtest::NameBlock(std::string(57, 'x'), {1, 0, 3, 0, 80, 0});
    EXPECT_EQ(longname[63], 0);
    EXPECT_EQ(SeSqBlock(SESQ_CMD_SQ_OPEN, longname.data(), 64), -2);  // no such file, but read in bounds
    sound::ClearCalls();
    ASSERT_EQ(SeSq(SESQ_CMD_ENABLE), -1);
    EXPECT_EQ(sound::CallsOf("modhsyn", 4).at(0).args[0], 3);  // two bank ports and a sequence
    EXPECT_EQ(sound::CallsOf("modmidi", 6).at(0).args, (std::vector<int64_t>{0, 0x1cf7c0 - 500 - 0x8000}));
    auto seq_load = sound::CallsOf("modhsyn", 6);
    ASSERT_EQ(seq_load.size(), 3u);
    // Port 2 gets the same two addresses as port 1: the bank lies in memory once and serves both.
    EXPECT_EQ(seq_load[2].args, (std::vector<int64_t>{2, 0xd010 + 5000, 0x1cf7c0 - 500}));  // bank slot 1 on port 2

    platform::ClearConsoleLog();
    // Slot 3 is in range but holds no sequence, which is logged; slot 8 is out of range.
    EXPECT_EQ(SeSq(SESQ_CMD_SQ_PLAY, 3), -2);
    EXPECT_NE(platform::ConsoleLog().find("_SeSq_SqPlay : NoneSq Error\n"), std::string::npos);
    EXPECT_EQ(SeSq(SESQ_CMD_SQ_PLAY, 8), -2);
    sound::SetSequenceLength(50'000 * platform::kTicksPerMicrosecond);
    sound::ClearCalls();
    EXPECT_EQ(SeSq(SESQ_CMD_SQ_PLAY, 0), -1);
    EXPECT_EQ(sound::CallsOf("modmidi", 15).at(0).args, (std::vector<int64_t>{0, 1}));
    WaitUs(80'000);  // ended: stopped and loaded again, not played again
    EXPECT_EQ(sound::CallsOf("modmidi", 6).size(), 1u);
    // With a length of 50 ms, the 80 ms wait passes one end. A second start here would mean that
    // play-once had looped.
    EXPECT_EQ(sound::CallsOf("modmidi", 15).size(), 1u);
    EXPECT_EQ(sound::CallsOf("modmidi", 16).back().args, (std::vector<int64_t>{0, 0}));
    sound::ClearCalls();
    EXPECT_EQ(SeSq(SESQ_CMD_SQ_PLAY_LOOP, 0), -1);
    // Each end is noticed up to one tick late, so three ends come by about 163 ms and a fourth not
    // before 200 ms. Starts number four: the command's own and one after each end.
    WaitUs(170'000);  // three ends: each reloads and plays again
    EXPECT_EQ(sound::CallsOf("modmidi", 6).size(), 3u);
    EXPECT_EQ(sound::CallsOf("modmidi", 15).size(), 4u);
    EXPECT_EQ(SeSq(SESQ_CMD_SQ_STOP, 0), -1);
    sound::ClearCalls();
    WaitUs(100'000);
    // A sequence still looping would have reached an end and been loaded again within 100 ms.
    EXPECT_TRUE(sound::CallsOf("modmidi", 6).empty());
    sound::SetSequenceLength(0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// The loads are counted, a slot loaded again included, and the enable walks the first that many
// slots: loads past the tables' size walk only the tables. A refused load leaves its slot's port.
TEST(VoicesrvSeSq, SlotsLoadedAgainAndRefusedPortsKeepTheEnableInItsTables) {
  Disc disc = MakeDisc("again");
  disc.Add("ZEPT/SOUND/TINY.SQ", Header(64, 9));
  auto r = srvtest::Run(disc, [] {
    Boot();
    ASSERT_EQ(SeSq(SESQ_CMD_INIT), -1);
    // Eleven loads into slot 0 push the load count past the eight slots while one slot is in use.
    for (int i = 0; i < 11; ++i)  // eight slots
      ASSERT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN, 0, 0, "cdrom0:\\ZEPT\\SOUND\\SE01"), -1) << i;
    EXPECT_EQ(LoadBank(SESQ_CMD_BDHD_OPEN, 1, 200, "cdrom0:\\ZEPT\\SOUND\\SE01"), -2);
    // The third byte is the port; 200 is refused, so sequence slot 1 stays without one.
    std::vector<uint8_t> bad_port = srvtest::NameBlock("cdrom0:\\ZEPT\\SOUND\\TINY.SQ", {1, 0, 200, 0, 80, 0});
    EXPECT_EQ(SeSqBlock(SESQ_CMD_SQ_OPEN, bad_port.data(), 64), -2);
    std::vector<uint8_t> name = srvtest::NameBlock("cdrom0:\\ZEPT\\SOUND\\TINY.SQ", {0, 0, 2, 0, 80, 0});
    for (int i = 0; i < 11; ++i) ASSERT_EQ(SeSqBlock(SESQ_CMD_SQ_OPEN, name.data(), 64), -1) << i;
    sound::ClearCalls();
    ASSERT_EQ(SeSq(SESQ_CMD_ENABLE), -1);
    // Bank slot 0 on port 0 and the sequence's bank on port 2; the other slots have no port.
    auto loads = sound::CallsOf("modhsyn", 6);
    // The enable makes one load for each slot that has a port, not one for each of the 22 loads
    // before it.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].args[0], 0);
    EXPECT_EQ(loads[1].args[0], 2);
    EXPECT_EQ(sound::CallsOf("modmidi", 6).size(), 1u);
    // The tick work runs, and INIT stops it.
    size_t before = sound::CallsOf("modhsyn", 5).size();
    WaitUs(100'000);
    // The tick thread must keep working with tables whose load counts exceed their size.
    EXPECT_GT(sound::CallsOf("modhsyn", 5).size(), before);
    EXPECT_EQ(SeSq(SESQ_CMD_INIT), -1);
    before = sound::CallsOf("modhsyn", 5).size();
    WaitUs(100'000);
    EXPECT_EQ(sound::CallsOf("modhsyn", 5).size(), before);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvSeSq, UnhandledCommandsKeepThePreviousReplyWord) {
  Disc disc = MakeDisc("reply");
  auto r = srvtest::Run(disc, [] {
    Boot();
    EXPECT_EQ(SeSq(0x970), -1);  // before any call: -1
    // A failing command first changes the word to -2. Otherwise a fixed reply of -1 could not be
    // told from a word left alone.
    EXPECT_EQ(SeSq(SESQ_CMD_SET_STEREO, 5), -2);
    for (uint32_t fno : {0x970u, 0x9f0u, 0xaa0u, 0xac0u, 0xb80u, 0xbf0u, 0x100u, 0x8c00u}) EXPECT_EQ(SeSq(fno), -2) << fno;
    EXPECT_EQ(SeSq(SESQ_CMD_INIT), -1);
    // The same command replied -2 in the loop above. It now repeats the -1 of INIT, so its reply
    // says nothing about the command itself.
    EXPECT_EQ(SeSq(0xaa0), -1);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

}  // namespace
