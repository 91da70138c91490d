/*
 * Exercises remote calls and block transfers between the two processors by running small main-CPU
 * programs on an emulated machine. StartServer creates an I/O processor thread that registers
 * ServeTest; a test then binds, calls, and compares the reply with the request bytes plus one.
 * What the server saw collects in a TestServer on the host, which can be read during the run or
 * after it. That object must outlive the run, because the server's thread reaches it through
 * g_server.
 */
#include "platform/sif/rpc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/core/memory.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/sif/dma.h"

namespace {

using machinetest::RunOnMachine;

constexpr uint32_t kServer = 0x12345;

// A test server on its own I/O processor thread: it records what each call brought, replies
// with every request byte plus one, and then scribbles over its own buffers.
struct TestServer {
  iop::sceSifQueueData queue;
  iop::sceSifServeData serve;
  uint32_t buffer = 0;
  uint32_t reply = 0;
  uint32_t delay_us = 0;      // the function waits this long (to overlap calls)
  uint32_t register_after = 0;  // microseconds before registering
  // 99 is a value sceSifRegisterRpc does not return, so an attempt that was not made stands out.
  int register_result = 99;
  int second_result = 99;
  // Calls inside ServeTest at this moment; a max_active above 1 would mean that two calls
  // overlapped.
  int active = 0;
  int max_active = 0;
  std::vector<int> fnos;
  std::vector<std::vector<uint8_t>> seen;
};
TestServer* g_server = nullptr;

void* ServeTest(int fno, void* buffer, int size) {
  TestServer& s = *g_server;
  ++s.active;
  s.max_active = std::max(s.max_active, s.active);
  auto* in = static_cast<uint8_t*>(buffer);
  s.fnos.push_back(fno);
  s.seen.emplace_back(in, in + size);
  if (s.delay_us) iop::DelayThread(s.delay_us);
  uint8_t* out = iop::HostPtr<uint8_t>(s.reply);
  // Fills 64 reply bytes whatever the request size: a 16-byte request of 10 to 25 gives 11 to 26,
  // then 48 bytes of 1.
  for (int i = 0; i < 64; ++i) out[i] = uint8_t((i < size ? in[i] : 0) + 1);
  // Comes after the reply is built and seen has its copy. If the processors shared the block, the
  // caller would find its own request changed.
  std::memset(in, 0xcc, size_t(size));
  --s.active;
  return out;
}

void ServerThread(void*) {
  TestServer& s = *g_server;
  if (s.register_after) iop::DelayThread(s.register_after);
  iop::sceSifInitRpc(0);
  iop::sceSifSetRpcQueue(&s.queue, iop::GetThreadId());
  s.register_result = iop::sceSifRegisterRpc(&s.serve, kServer, ServeTest,
                                             iop::HostPtr<void>(s.buffer), 64, nullptr, nullptr,
                                             &s.queue);
  // A second record for a number already taken; the attempt must give -1 and leave the first
  // server in service.
  static iop::sceSifServeData again;
  s.second_result = iop::sceSifRegisterRpc(&again, kServer, ServeTest,
                                           iop::HostPtr<void>(s.buffer), 64, nullptr, nullptr,
                                           &s.queue);
  iop::sceSifRpcLoop(&s.queue);
}

// Starts the server from the main thread.
void StartServer(TestServer& s) {
  // Set before the thread starts, because ServerThread reads it at once.
  g_server = &s;
  // Both blocks must lie in I/O memory: registering checks the receive buffer there, and
  // sceSifExecRequest reads the reply from there.
  s.buffer = iop::AllocSysMemory(iop::kAllocLow, 64);
  s.reply = iop::AllocSysMemory(iop::kAllocLow, 64);
  iop::ThreadParam param;
  param.thread = ServerThread;
  param.priority = 30;
  int id = iop::CreateThread(param);
  ASSERT_GT(id, 0);
  iop::StartThread(id, nullptr);
}

// A bind returns 0 even when it misses, so cd->server decides. The server registers on its own
// thread some time after StartServer, hence the retries, with Spin to let time pass between them.
void BindUntilFound(sceSifClientData* cd, int* tries = nullptr) {
  for (int n = 1;; ++n) {
    ASSERT_EQ(sceSifBindRpc(cd, kServer, kSifRpcWait), 0);
    if (cd->server) {
      if (tries) *tries = n;
      return;
    }
    ASSERT_LT(n, 100000);
    platform::Spin();
  }
}

// Bytes rise by one from the first value and wrap after 255, so a shifted or swapped copy shows
// up.
uint8_t* EeBlock(uint32_t size, uint8_t first) {
  auto* p = static_cast<uint8_t*>(ee::Memalign(64, size));
  for (uint32_t i = 0; i < size; ++i) p[i] = uint8_t(first + i);
  return p;
}

TEST(SifRpc, BlockingCallCopiesBothWays) {
  TestServer server;
  auto r = RunOnMachine([&] {
    sceSifInitRpc(0);
    StartServer(server);
    static sceSifClientData cd;
    BindUntilFound(&cd);
    EXPECT_EQ(server.register_result, 0);
    EXPECT_EQ(server.second_result, -1);  // the number is taken
    uint8_t* send = EeBlock(16, 10);
    uint8_t* recv = EeBlock(64, 0);
    platform::Ticks start = platform::Now();
    ASSERT_EQ(sceSifCallRpc(&cd, 0x190, kSifRpcWait, send, 16, recv, 64, nullptr, nullptr), 0);
    EXPECT_GT(platform::Now(), start);  // the link took time
    EXPECT_EQ(sceSifCheckStatRpc(&cd), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(recv[i], uint8_t(10 + i + 1)) << i;
    EXPECT_EQ(recv[16], 1);
    // The server scribbled over its own buffer, not over the caller's block.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(send[i], uint8_t(10 + i));
    EXPECT_EQ(iop::HostPtr<uint8_t>(server.buffer)[0], 0xcc);
    ASSERT_EQ(server.fnos.size(), 1u);
    EXPECT_EQ(server.fnos[0], 0x190);
    EXPECT_EQ(server.seen[0].size(), 16u);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

int g_end_calls = 0;
void* g_end_param = nullptr;
int g_busy_at_end = -1;
sceSifClientData g_nowait_cd;
// Looks at the record from inside the end function: busy must already be 0, since Complete frees
// the record first.
void OnEnd(void* param) {
  ++g_end_calls;
  g_end_param = param;
  g_busy_at_end = sceSifCheckStatRpc(&g_nowait_cd);
}

TEST(SifRpc, NoWaitCallCompletesLaterWithItsEndFunction) {
  TestServer server;
  g_end_calls = 0;
  auto r = RunOnMachine([&] {
    sceSifInitRpc(0);
    StartServer(server);
    g_nowait_cd = {};
    BindUntilFound(&g_nowait_cd);
    uint8_t* send = EeBlock(16, 40);
    uint8_t* recv = EeBlock(64, 0);
    int param = 0;
    ASSERT_EQ(sceSifCallRpc(&g_nowait_cd, 7, kSifRpcNoWait, send, 16, recv, 64, OnEnd, &param),
              0);
    EXPECT_EQ(sceSifCheckStatRpc(&g_nowait_cd), 1);
    // The request was taken when the call started: changing the block now changes nothing.
    std::memset(send, 0, 16);
    EXPECT_EQ(recv[0], 0);  // no reply yet
    EXPECT_EQ(sceSifCallRpc(&g_nowait_cd, 7, kSifRpcNoWait, send, 16, recv, 64, nullptr,
                            nullptr),
              -1);  // one call of a record at a time
    while (sceSifCheckStatRpc(&g_nowait_cd)) platform::Spin();
    EXPECT_EQ(g_end_calls, 1);
    EXPECT_EQ(g_end_param, &param);
    EXPECT_EQ(g_busy_at_end, 0);
    // 40 plus 1: the reply comes from the bytes as they were at the call, not from the zeros
    // written since.
    EXPECT_EQ(recv[0], 41);
    ASSERT_EQ(server.seen.size(), 1u);
    EXPECT_EQ(server.seen[0][0], 40);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// A run that ends with a call in flight leaves its record alone when the next run starts: the
// record belonged to the run that ended (here it stays readable, and must stay as it was).
TEST(SifRpc, ACallLeftInFlightByARunIsForgottenByTheNext) {
  TestServer server;
  // One second in the function, so the call is still open when the test body returns and ends the
  // run.
  server.delay_us = 1000000;
  static sceSifClientData left;
  left = {};
  auto r = RunOnMachine([&] {
    sceSifInitRpc(0);
    StartServer(server);
    BindUntilFound(&left);
    uint8_t* send = EeBlock(16, 40);
    uint8_t* recv = EeBlock(64, 0);
    ASSERT_EQ(sceSifCallRpc(&left, 7, kSifRpcNoWait, send, 16, recv, 64, nullptr, nullptr), 0);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  // A call leaves busy at 0 or 1, so finding 77 and 78 afterwards shows that the second run did
  // not write to the record.
  left.busy = 77;
  left.call = 78;
  r = RunOnMachine([] { sceSifInitRpc(0); });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(left.busy, 77);
  EXPECT_EQ(left.call, 78u);
}

TEST(SifRpc, BindFindsTheServerOnceItRegisters) {
  TestServer server;
  server.register_after = 20000;  // 20 ms
  int tries = 0;
  auto r = RunOnMachine([&] {
    sceSifInitRpc(0);
    static sceSifClientData cd;
    uint8_t* send = EeBlock(16, 0);
    // No server thread exists yet: the bind itself returns 0, server stays 0, and the call after
    // it is refused with -1.
    EXPECT_EQ(sceSifBindRpc(&cd, kServer, kSifRpcWait), 0);
    EXPECT_EQ(cd.server, 0);
    EXPECT_EQ(sceSifCallRpc(&cd, 1, kSifRpcWait, send, 16, nullptr, 0, nullptr, nullptr), -1);
    StartServer(server);
    BindUntilFound(&cd, &tries);
    EXPECT_GE(platform::Now(), 20000 * platform::kTicksPerMicrosecond);
    // A null reply block with size 0 is allowed; the bytes ServeTest returns are then dropped.
    EXPECT_EQ(sceSifCallRpc(&cd, 1, kSifRpcWait, send, 16, nullptr, 0, nullptr, nullptr), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_GT(tries, 1);
}

TEST(SifRpc, BindingForEverToAServerThatNeverComesHaltsNamingIt) {
  platform::RunConfig config;
  // The loop has no limit of its own; two seconds of misses on the same number end the run.
  config.retry_limit = 2 * platform::kTicksPerSecond;
  auto r = RunOnMachine(
      [] {
        sceSifInitRpc(0);
        static sceSifClientData cd;
        for (;;) {
          sceSifBindRpc(&cd, 0x80000777, kSifRpcWait);
          if (cd.server) break;
          platform::Spin();
        }
      },
      config);
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("RPC bind of server 0x80000777"), std::string::npos) << r.message;
}

TEST(SifRpc, OneCallAtATimePerServerInCallOrder) {
  TestServer server;
  // The function takes 3 ms, while a 16-byte request spends 5 microseconds and 64 ticks on the
  // link. The second request thus arrives during the first and has to wait in the queue.
  server.delay_us = 3000;
  auto r = RunOnMachine([&] {
    sceSifInitRpc(0);
    StartServer(server);
    static sceSifClientData a, b;
    BindUntilFound(&a);
    BindUntilFound(&b);
    uint8_t* send_a = EeBlock(16, 1);
    uint8_t* send_b = EeBlock(16, 2);
    uint8_t* recv_a = EeBlock(64, 0);
    uint8_t* recv_b = EeBlock(64, 0);
    ASSERT_EQ(sceSifCallRpc(&a, 1, kSifRpcNoWait, send_a, 16, recv_a, 64, nullptr, nullptr), 0);
    ASSERT_EQ(sceSifCallRpc(&b, 2, kSifRpcNoWait, send_b, 16, recv_b, 64, nullptr, nullptr), 0);
    while (sceSifCheckStatRpc(&a) || sceSifCheckStatRpc(&b)) platform::Spin();
    EXPECT_EQ(recv_a[0], 2);
    EXPECT_EQ(recv_b[0], 3);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(server.max_active, 1);
  EXPECT_EQ(server.fnos, (std::vector<int>{1, 2}));
}

// A record bound anew while its call is in flight, and called again: each call's reply lands in
// the block that call named, each call's end function runs once, and the record stays busy until
// its last call is done.
struct RebindEnd {
  int calls = 0;
  int busy = -1;
};
RebindEnd g_rebind_end[2];
sceSifClientData g_rebind_cd;
void OnRebindEnd(void* param) {
  // The parameter tells the two calls apart; one shared counter could not show an end function
  // running twice and the other not at all.
  RebindEnd& e = *static_cast<RebindEnd*>(param);
  ++e.calls;
  e.busy = sceSifCheckStatRpc(&g_rebind_cd);
}

TEST(SifRpc, ACallOfARecordBoundAnewRepliesIntoItsOwnBlock) {
  TestServer server;
  server.delay_us = 1000;
  g_rebind_end[0] = {};
  g_rebind_end[1] = {};
  auto r = RunOnMachine([&] {
    sceSifInitRpc(0);
    StartServer(server);
    g_rebind_cd = {};
    BindUntilFound(&g_rebind_cd);
    uint8_t* send_first = EeBlock(16, 40);
    uint8_t* send_second = EeBlock(16, 80);
    uint8_t* recv_first = EeBlock(64, 0);
    uint8_t* recv_second = EeBlock(64, 0);
    std::memset(recv_first, 0, 64);
    // A filler unlike the reply, to show that bytes past the 4 asked for are left alone.
    std::memset(recv_second, 0x55, 64);
    ASSERT_EQ(sceSifCallRpc(&g_rebind_cd, 1, kSifRpcNoWait, send_first, 16, recv_first, 64, OnRebindEnd,
                            &g_rebind_end[0]),
              0);
    // A bind that hits at once takes 10 microseconds and 128 ticks, well within the 1000
    // microseconds the first call spends in the server, so that call is still in flight.
    BindUntilFound(&g_rebind_cd);
    EXPECT_EQ(sceSifCheckStatRpc(&g_rebind_cd), 0);  // the bind gave the record up
    // The second call has room for 4 bytes of reply.
    ASSERT_EQ(sceSifCallRpc(&g_rebind_cd, 2, kSifRpcNoWait, send_second, 16, recv_second, 4, OnRebindEnd,
                            &g_rebind_end[1]),
              0);
    while (g_rebind_end[0].calls + g_rebind_end[1].calls < 2) platform::Spin();
    EXPECT_EQ(sceSifCheckStatRpc(&g_rebind_cd), 0);
    // The first reply is 41 to 56 and then 1s; the second is 81 to 84, with 0x55 untouched after
    // it.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(recv_first[i], i < 16 ? uint8_t(41 + i) : 1) << i;
    for (int i = 0; i < 64; ++i) EXPECT_EQ(recv_second[i], i < 4 ? uint8_t(81 + i) : 0x55) << i;
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(server.fnos, (std::vector<int>{1, 2}));
  EXPECT_EQ(g_rebind_end[0].calls, 1);
  EXPECT_EQ(g_rebind_end[1].calls, 1);
  EXPECT_EQ(g_rebind_end[0].busy, 1);  // the second call was still in flight
  EXPECT_EQ(g_rebind_end[1].busy, 0);
}

TEST(SifRpc, RequestLargerThanTheBufferHalts) {
  TestServer server;
  auto r = RunOnMachine([&] {
    sceSifInitRpc(0);
    StartServer(server);
    static sceSifClientData cd;
    BindUntilFound(&cd);
    uint8_t* send = EeBlock(128, 0);
    // The call itself accepts 128 bytes; the halt comes later, when sceSifExecRequest compares the
    // size with the server's 64-byte buffer.
    sceSifCallRpc(&cd, 1, kSifRpcWait, send, 128, nullptr, 0, nullptr, nullptr);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("128-byte request"), std::string::npos) << r.message;
}

TEST(SifDma, TransfersFinishInOrderAfterTheLinkTime) {
  auto r = RunOnMachine([] {
    uint8_t* src = EeBlock(4096, 5);
    uint32_t dst = iop::AllocSysMemory(iop::kAllocLow, 8192);
    uint8_t* iop_mem = iop::HostPtr<uint8_t>(dst);
    std::memset(iop_mem, 0, 8192);
    // One transfer in two parts of 2048 bytes, leaving a gap of 2048 between them in I/O memory.
    // The second transfer writes 16 bytes into that gap, so the results can be checked apart.
    sceSifDmaData first[2] = {{ee::AddrOf(src), dst, 2048, 0},
                              {ee::AddrOf(src) + 2048, dst + 4096, 2048, 0}};
    sceSifDmaData second = {ee::AddrOf(src), dst + 2048, 16, 0};
    uint32_t id1 = sceSifSetDma(first, 2);
    uint32_t id2 = sceSifSetDma(&second, 1);
    ASSERT_NE(id1, 0u);
    ASSERT_NE(id2, 0u);
    EXPECT_GE(sceSifDmaStat(id1), 0);
    EXPECT_EQ(iop_mem[0], 0);  // not there yet
    // A status of 0 or more means that the transfer is waiting or under way, a negative one that
    // it is done.
    while (sceSifDmaStat(id1) >= 0) {
      EXPECT_GE(sceSifDmaStat(id2), 0);  // the second waits behind the first
      platform::Spin();
    }
    EXPECT_EQ(std::memcmp(iop_mem, src, 2048), 0);
    EXPECT_EQ(std::memcmp(iop_mem + 4096, src + 2048, 2048), 0);
    while (sceSifDmaStat(id2) >= 0) platform::Spin();
    EXPECT_EQ(std::memcmp(iop_mem + 2048, src, 16), 0);
    // An empty list starts no transfer and gives 0, which the checks above treat as no id.
    EXPECT_EQ(sceSifSetDma(first, 0), 0u);
    // And back to main memory.
    uint8_t* back = EeBlock(2048, 0);
    std::memset(back, 0, 2048);
    // Now the I/O address is the source. The block at dst + 4096 came from src + 2048, so the
    // round trip must match that half.
    sceSifDmaData up = {dst + 4096, ee::AddrOf(back), 2048, 0};
    uint32_t id3 = iop::sceSifSetDma(&up, 1);
    while (iop::sceSifDmaStat(id3) >= 0) platform::Spin();
    EXPECT_EQ(std::memcmp(back, src + 2048, 2048), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(SifDma, AddressOutsideIopMemoryHalts) {
  auto r = RunOnMachine([] {
    uint8_t* src = EeBlock(64, 0);
    // The destination lies outside the I/O processor's memory, which halts the run; the caller
    // gets no error value to check.
    sceSifDmaData bad = {ee::AddrOf(src), 0x1fffff0, 64, 0};
    sceSifSetDma(&bad, 1);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
}

}  // namespace
