// The sound client against voicesrv: start-up and binding, the two queues with their 100 rows,
// one call in flight per server, replies filed into the handle table, master volumes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "platform/sif/modules.h"
#include "platform/sound/synth.h"
#include "platform/spu/spu.h"
#include "racer/core/tests/sound_fixture.h"

namespace {

class RacerSound : public sndtest::SoundLinksTest {};

using namespace voicesrv;
using sndtest::Frame;

uint32_t Master(int core) {
  return uint32_t(spu::GetCoreParam(core, spu::CoreParam::kMasterLeft)) << 16 |
         spu::GetCoreParam(core, spu::CoreParam::kMasterRight);
}

int QueueAllOff(int handle) { return Sound_Queue(1, handle, kSoundValue, SESQ_CMD_SE_ALL_OFF | kSoundMark, 0); }

TEST_F(RacerSound, StartUpLoadsTheModulesInOrderBindsBothServersAndLoadsSetZero) {
  srvtest::Disc disc = sndtest::MakeDisc("startup");
  auto r = srvtest::Run(disc, [] {
    sound::ClearCalls();
    EXPECT_EQ(Sound_LoadModules(), -1);
    const std::vector<std::string> want = {"LIBSD.IRX",   "SDRDRV.IRX",  "MODSEIN.IRX", "MODMIDI.IRX",
                                           "MODHSYN.IRX", "CDVDSTM.IRX", "VOICESRV.IRX"};
    auto loaded = sif::LoadedModules();
    ASSERT_EQ(loaded.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(loaded[i], want[i]) << i;
    EXPECT_EQ(Sound_LoadModules(), -2);
    EXPECT_EQ(sif::LoadedModules().size(), want.size());

    Sound_Init();
    EXPECT_NE(SoundClient.bind[0].server, 0);
    EXPECT_NE(SoundClient.bind[1].server, 0);
    EXPECT_EQ(Sound_QueueCount(2), 0);
    EXPECT_EQ(Master(0), 0x3fff3fffu);
    EXPECT_EQ(Master(1), 0x3fff3fffu);
    EXPECT_EQ(Bgm_GetVolume(), 0x3fff);
    // Set 0: SE00 in slot and port 0, SE02 in slot and port 1, at the boot option's volumes.
    EXPECT_EQ(SeCurrentSet, 0);
    auto vols = sound::CallsOf("modhsyn", 10);
    ASSERT_EQ(vols.size(), 2u);
    EXPECT_EQ(vols[0].args, (std::vector<int64_t>{0, 127 * 2 / 3}));
    EXPECT_EQ(vols[1].args, (std::vector<int64_t>{1, 255 * 2 / 3}));
    EXPECT_EQ(sound::CallsOf("modhsyn", 6).size(), 2u);
    for (int i = 0; i < kSoundHandles; ++i) ASSERT_EQ(SoundHandleTable[i], kSoundFree) << i;
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// voicesrv comes up five frames late: the bind waits a frame between attempts and goes on as
// soon as the server is there.
TEST_F(RacerSound, BindIsRetriedOnceAFrameUntilVoicesrvIsUp) {
  srvtest::Disc disc = sndtest::MakeDisc("bind");
  static int64_t load_field, bound_field;
  auto r = srvtest::Run(disc, [] {
    for (const char* m : {"LIBSD.IRX", "SDRDRV.IRX", "MODSEIN.IRX", "MODMIDI.IRX", "MODHSYN.IRX"})
      srvtest::LoadModule(m);
    load_field = platform::FieldCount() + 5;
    ee::ThreadParam tp;
    tp.entry = [](void*) {
      while (platform::FieldCount() < load_field) platform::Spin();
      srvtest::LoadModule("VOICESRV.IRX");
      load_field = platform::FieldCount();
      while (SoundClient.bind[1].server == 0) platform::Spin();
      bound_field = platform::FieldCount();
    };
    tp.initial_priority = 10;
    tp.name = "late loader";
    int id = ee::CreateThread(tp);
    ASSERT_GT(id, 0);
    ee::StartThread(id, nullptr);
    EXPECT_EQ(Sound_Connect(), -1);
    EXPECT_GE(bound_field, load_field);
    EXPECT_LE(bound_field, load_field + 1);
    EXPECT_NE(SoundClient.bind[0].server, 0);
    EXPECT_NE(SoundClient.bind[1].server, 0);
    EXPECT_EQ(Master(1), 0x3fff3fffu);  // the set-up commands went through
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(RacerSound, HandleRequests) {
  srvtest::Disc disc = sndtest::MakeDisc("handles");
  auto r = srvtest::Run(disc, [] {
    Sound_LoadModules();
    Sound_Connect();
    ASSERT_EQ(QueueAllOff(0), 0);  // slot 0 pending
    SoundHandleTable[1] = 5;       // slot 1 holds a result
    struct Case {
      int request, result;
    } cases[] = {{-1, -7}, {-2, 2}, {-3, 1}, {0, -3}, {1, 1}, {299, 299}, {300, -2}, {-4, -2}, {-9, -2}};
    for (const Case& c : cases) EXPECT_EQ(Sound_AllocHandle(c.request), c.result) << c.request;
    for (int i = 2; i < kSoundHandles; ++i) SoundHandleTable[i] = kSoundPending;
    EXPECT_EQ(Sound_AllocHandle(-2), -5);
    SoundHandleTable[1] = kSoundPending;
    EXPECT_EQ(Sound_AllocHandle(-3), -5);
    // A failed request is handed back and nothing is queued.
    int before = Sound_QueueCount(1);
    for (int h : {-2, -3, -5}) EXPECT_EQ(QueueAllOff(h), h);
    EXPECT_EQ(Sound_QueueCount(1), before);
    Sound_FreeHandles();
    for (int i = 0; i < kSoundHandles; ++i) ASSERT_EQ(SoundHandleTable[i], kSoundFree);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(RacerSound, AQueueHoldsAHundredRowsAndRefusesTheNext) {
  srvtest::Disc disc = sndtest::MakeDisc("full");
  auto r = srvtest::Run(disc, [] {
    Sound_LoadModules();
    Sound_Init();
    for (int i = 0; i < kSoundQueueRows; ++i) ASSERT_EQ(QueueAllOff(Sound_AllocHandle(-2)), i);
    int h = Sound_AllocHandle(-2);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(QueueAllOff(h), -8);
    EXPECT_EQ(SoundHandleTable[100], kSoundFree);
    EXPECT_EQ(Sound_QueueCount(1), 100);
    // The other queue is not affected; a request of -1 queues a row without a handle.
    EXPECT_EQ(Sound_Queue(0, Sound_AllocHandle(-1), kSoundValue, VAG_CMD_TEST, 7), -7);
    EXPECT_EQ(SoundRows[0].handle, -7);
    EXPECT_EQ(Sound_QueueCount(2), 101);

    EXPECT_EQ(Sound_Flush(2), -1);
    EXPECT_EQ(Sound_QueueCount(2), 0);
    for (int i = 0; i < kSoundQueueRows; ++i) ASSERT_EQ(SoundHandleTable[i], -1) << i;
    EXPECT_EQ(Sound_TakeResult(5), -1);
    EXPECT_EQ(SoundHandleTable[5], kSoundFree);
    EXPECT_EQ(Sound_Flush(3), -2);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// Three effects on queue 1: a turn starts one no-wait call; the next turn that finds it complete
// files its reply, removes it and sends the next at once.
TEST_F(RacerSound, OneCallInFlightPerServer) {
  srvtest::Disc disc = sndtest::MakeDisc("inflight");
  auto r = srvtest::Run(disc, [] {
    Sound_LoadModules();
    Sound_Init();
    int h[3];
    for (int i = 0; i < 3; ++i) h[i] = Sound_SendSe(-2, 1, i, 60, 127, 64, 100 + uint32_t(i));
    EXPECT_EQ(Sound_ServiceServer(1, 100), 3);
    EXPECT_EQ(SoundClient.busy[1], 1);
    EXPECT_EQ(Sound_ServiceServer(1, 100), 3);  // still in flight
    EXPECT_EQ(Sound_TakeResult(h[0]), -3);
    EXPECT_EQ(SoundHandleTable[h[0]], kSoundPending);
    srvtest::WaitUs(2000);
    EXPECT_EQ(Sound_ServiceServer(1, 100), 2);
    EXPECT_EQ(SoundHandleTable[h[0]], -1);
    EXPECT_EQ(SoundHandleTable[h[1]], kSoundPending);
    EXPECT_EQ(SoundClient.busy[1], 1);  // the second is on its way
    EXPECT_EQ(SoundRows[100].function, SESQ_CMD_SE_PLAY | kSoundMark);
    int sounding = 0;
    for (const auto& e : sound::SoundingEffects())
      if (e.effect_id == 100 && e.port == 1 && e.program == 0) sounding++;
    EXPECT_EQ(sounding, 1);
    Sound_Flush(1);
    for (int i : h) EXPECT_EQ(Sound_TakeResult(i), -1);

    // One no-wait row in each queue: the turns alternate, and each row leaves its queue at the
    // turn that finds it complete.
    SoundClient.turn = 0;
    Sound_Queue(0, -7, kSoundValue, VAG_CMD_STOP_DIRECT | kSoundMark, 0);
    Sound_PlaySe(47);
    EXPECT_EQ(Sound_ServiceQueues(), 2);
    EXPECT_EQ(SoundClient.busy[0], 1);
    EXPECT_EQ(SoundClient.busy[1], 0);
    EXPECT_EQ(Sound_ServiceQueues(), 2);
    EXPECT_EQ(SoundClient.busy[1], 1);
    srvtest::WaitUs(2000);
    EXPECT_EQ(Sound_ServiceQueues(), 1);
    EXPECT_EQ(Sound_QueueCount(0), 0);
    EXPECT_EQ(Sound_ServiceQueues(), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// A call that never completes: each flush turn serves nothing, and after ten seconds of such
// turns the run halts naming the queue instead of waiting for ever.
TEST_F(RacerSound, AFlushThatServesNothingHaltsNamingTheQueue) {
  srvtest::Disc disc = sndtest::MakeDisc("stuck");
  auto r = srvtest::Run(disc, [] {
    Sound_LoadModules();
    Sound_Init();
    Sound_PlaySe(47);
    SoundClient.busy[1] = 1;
    SoundClient.bind[1].busy = 1;  // the effect server never answers
    Sound_Flush(1);
    ADD_FAILURE() << "the flush returned";
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_EQ(r.message, "retrying flush of sound queue 1 for ever");
}

TEST_F(RacerSound, RepliesFillTheHandleTable) {
  constexpr uint32_t kSize = 0x4000;
  srvtest::Disc disc = sndtest::MakeDisc("replies", {{"ZEPT/SOUND/IVB/ZP01S.IVB", vstest::IdIvb(kSize)}});
  auto r = srvtest::Run(disc, [] {
    Sound_LoadModules();
    Sound_Init();
    // A waiting call: the test command answers with the word it was sent.
    int t = Sound_Queue(0, Sound_AllocHandle(-2), kSoundValue, VAG_CMD_TEST | kSoundMark, 0x12345678);
    EXPECT_EQ(Sound_CallingForm(VAG_CMD_TEST | kSoundMark), kSoundWaiting);
    Sound_Flush(0);
    EXPECT_EQ(uint32_t(Sound_TakeResult(t)), 0x12345678u);

    // A no-wait open: the per-channel size.
    uint8_t block[64] = {};
    std::strcpy(reinterpret_cast<char*>(block), Bgm_GetTrack(0));
    int o = Sound_Queue(0, Sound_AllocHandle(-2), kSoundBlock64, VAG_CMD_OPEN | kSoundMark, 0, block);
    EXPECT_EQ(Sound_CallingForm(VAG_CMD_OPEN | kSoundMark), kSoundNoWait);
    Sound_Flush(0);
    EXPECT_EQ(Sound_TakeResult(o), int(kSize));

    // A slot let go while its call is queued and taken by the next row receives that row's reply.
    int a = Sound_Queue(0, Sound_AllocHandle(-2), kSoundBlock64, VAG_CMD_OPEN | kSoundMark, 0, block);
    SoundHandleTable[a] = kSoundFree;
    int b = Sound_Queue(0, Sound_AllocHandle(-2), kSoundValue, VAG_CMD_TEST | kSoundMark, 99);
    EXPECT_EQ(a, b);
    Sound_Flush(0);
    EXPECT_EQ(Sound_TakeResult(b), 99);

    // The status poll's reply is the status copy: the start-up reverb change runs its stages,
    // then the stream is idle with nothing running.
    Bgm_Poll();
    Sound_Flush(0);
    EXPECT_EQ(SoundClient.status, kVagReverbBusy);
    EXPECT_EQ(Sound_StreamBusy(), 1u);
    srvtest::WaitUs(1'000'000);
    BgmPollCount = 0;
    Bgm_Poll();
    Sound_Flush(0);
    EXPECT_EQ(SoundClient.status, 0u);
    EXPECT_EQ(Sound_StreamBusy(), 0u);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(RacerSound, MasterVolumesAreSentOnceAndRememberedOnlyWhenQueued) {
  srvtest::Disc disc = sndtest::MakeDisc("master");
  auto r = srvtest::Run(disc, [] {
    Sound_LoadModules();
    Sound_Init();
    EXPECT_EQ(Sound_SetMasterVolume(2, 0x3fff, 0x3fff), -1);  // sent at the bind
    EXPECT_EQ(Sound_QueueCount(0), 0);
    EXPECT_EQ(Sound_SetMasterVolume(0, 0x1000, 0x5000), -7);
    EXPECT_EQ(Sound_SetMasterVolume(0, 0x1000, 0x3fff), -1);  // clamped: the same
    EXPECT_EQ(Sound_QueueCount(0), 1);
    EXPECT_EQ(Sound_SetMasterVolume(3, 1, 1), -2);
    Sound_Flush(0);
    EXPECT_EQ(Master(0), 0x10003fffu);
    EXPECT_EQ(Master(1), 0x3fff3fffu);

    for (int i = 0; i < kSoundQueueRows; ++i) Sound_Queue(0, -7, kSoundValue, VAG_CMD_TEST | kSoundMark, 0);
    EXPECT_EQ(Sound_SetMasterVolume(1, 0x100, 0x200), -8);
    EXPECT_EQ(Bgm_SetVolume(0x1000), -8);
    EXPECT_EQ(Bgm_GetVolume(), 0x3fff);
    Sound_Flush(0);
    EXPECT_EQ(Sound_SetMasterVolume(1, 0x100, 0x200), -7);
    EXPECT_EQ(Bgm_SetVolume(0x1000), -7);
    EXPECT_EQ(Bgm_SetVolume(0x1000), -2);
    Sound_Flush(0);
    EXPECT_EQ(Master(1), 0x01000200u);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

}  // namespace
