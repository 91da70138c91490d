/*
 * Boots a console on the host for a server test and gives the test body helpers for talking to the
 * sound servers. A test builds a Disc; Run then registers the modules, mounts the disc and
 * executes the body on the machine. Inside the body the order is LoadModule, Bind, then Call, or
 * CallNoWait followed by Poll. Each client has one pair of 64-byte blocks in g_blocks, so a second
 * call on a client must wait until the first has finished.
 */
#include "iop/voicesrv/tests/server_fixture.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "iop/tunesrv/tunesrv.h"
#include "iop/voicesrv/voicesrv.h"
#include "platform/core/hardware.h"
#include "platform/core/memory.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/disc/drive.h"
#include "platform/sif/modules.h"
#include "platform/sound/modules.h"
#include "platform/sound/synth.h"
#include "platform/system/console.h"

namespace srvtest {
namespace fs = std::filesystem;

namespace {
struct Blocks {
  uint8_t* send = nullptr;
  uint8_t* recv = nullptr;
};
// Main memory is cleared at every run: the blocks are taken again in each.
std::map<sceSifClientData*, Blocks> g_blocks;

Blocks& BlocksFor(sceSifClientData* cd) {
  Blocks& b = g_blocks[cd];
  if (!b.send) {
    b.send = static_cast<uint8_t*>(ee::Memalign(64, 64));
    b.recv = static_cast<uint8_t*>(ee::Memalign(64, 64));
  }
  return b;
}
}  // namespace


Disc::Disc(const std::string& tag, const std::map<std::string, std::vector<uint8_t>>& files) {
  // Tag and process id keep tests that run side by side in separate directories; leftovers under
  // the same name are removed first.
  root_ = (fs::temp_directory_path() / ("sndsrv_" + tag + "_" + std::to_string(::getpid()))).string();
  fs::remove_all(root_);
  for (const char* m : {"LIBSD.IRX", "MODSEIN.IRX", "MODMIDI.IRX", "MODHSYN.IRX", "VOICESRV.IRX", "TUNESRV.IRX"})
    Add(std::string("ZEPT/MODULES/") + m, {0x7f, 'E', 'L', 'F'});
  // Written after the module files, so a test can replace one of those by giving the same path.
  for (const auto& [path, bytes] : files) Add(path, bytes);
}

Disc::~Disc() { fs::remove_all(root_); }

void Disc::Add(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::path p = fs::path(root_) / path;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

platform::RunResult Run(const Disc& disc, std::function<void()> body) {
  platform::AssembleConsole();
  sound::RegisterModules();
  voicesrv::RegisterModules();
  tunesrv::RegisterModules();
  std::string error;
  disc::ClearFaults();
  if (!disc::Mount(disc.root(), &error)) {
    platform::RunResult r;
    r.message = "mount: " + error;
    return r;
  }
  platform::RunConfig config;
  config.watchdog_seconds = 60;
  g_blocks.clear();
  sound::RecordCalls(true);  // the servers' tests read the modules' calls
  auto result = machinetest::RunOnMachine(
      [&] {
        sceSifInitRpc(0);
        body();
      },
      config);
  disc::ClearFaults();
  return result;
}

void LoadModule(const char* name) {
  std::string path = std::string("cdrom0:\\ZEPT\\MODULES\\") + name + ";1";
  while (sceSifLoadModule(path.c_str(), 0, nullptr) < 0) platform::Spin();
}

void Bind(sceSifClientData* cd, uint32_t server) {
  for (;;) {
    sceSifBindRpc(cd, server, kSifRpcWait);
    // A bind can complete before the server thread has registered its number; server is then still
    // null and the bind is repeated.
    if (cd->server) return;
    platform::Spin();
  }
}

// The send block holds 64 bytes, so size must not exceed that.
int32_t Call(sceSifClientData* cd, uint32_t fno, const void* block, int size) {
  Blocks& b = BlocksFor(cd);
  std::memset(b.send, 0, 64);
  if (size > 0) std::memcpy(b.send, block, size_t(size));
  // The filler makes a missing reply visible: if the server writes nothing, the result is
  // 0x55555555.
  std::memset(b.recv, 0x55, 64);
  while (sceSifCallRpc(cd, int(fno), kSifRpcWait, b.send, size, b.recv, 64, nullptr, nullptr) != 0) platform::Spin();
  int32_t w;
  std::memcpy(&w, b.recv, 4);
  return w;
}

int32_t CallValue(sceSifClientData* cd, uint32_t fno, uint32_t value) {
  uint32_t block[4] = {value, 0, 0, 0};
  return Call(cd, fno, block, 16);
}

void CallNoWait(sceSifClientData* cd, uint32_t fno, const void* block, int size) {
  Blocks& b = BlocksFor(cd);
  std::memset(b.send, 0, 64);
  if (size > 0) std::memcpy(b.send, block, size_t(size));
  std::memset(b.recv, 0x55, 64);
  while (sceSifCallRpc(cd, int(fno), kSifRpcNoWait, b.send, size, b.recv, 64, nullptr, nullptr) != 0) platform::Spin();
}

bool Poll(sceSifClientData* cd, int32_t* reply) {
  // While the call is pending, reply keeps its old value.
  if (sceSifCheckStatRpc(cd)) return false;
  std::memcpy(reply, BlocksFor(cd).recv, 4);
  return true;
}

std::vector<uint8_t> NameBlock(const std::string& name, const std::vector<uint8_t>& prefix) {
  std::vector<uint8_t> b(64, 0);
  if (!prefix.empty()) std::memcpy(b.data(), prefix.data(), prefix.size());
  // A name that fills the block has no NUL after it: 64 characters without a prefix, or 60 after a
  // prefix of 4 bytes. The prefix itself must not be longer than 64 bytes.
  std::memcpy(b.data() + prefix.size(), name.data(), std::min(name.size(), 64 - prefix.size()));
  return b;
}

void WaitUs(int64_t usec) {
  platform::Ticks end = platform::Now() + usec * platform::kTicksPerMicrosecond;
  while (platform::Now() < end) platform::Spin();
}

bool WaitFor(const std::function<bool()>& done, int64_t usec) {
  platform::Ticks end = platform::Now() + usec * platform::kTicksPerMicrosecond;
  while (!done()) {
    // The condition is tested before the time, so it is checked at least once even when usec is 0.
    if (platform::Now() >= end) return false;
    platform::Spin();
  }
  return true;
}

}  // namespace srvtest
