/*
 * Supplies the entry functions that the loader runs for the sound modules, and the remote-call
 * server through which stream requests arrive. RegisterModules ties module names to entries; an
 * entry just succeeds, resets playback state, installs a handler or starts a server.
 * StartStreamServer prepares the state in T() and then its thread, which registers ServeStream and
 * waits for calls. ServeStream hands a request block to StreamPlayerCall and sends back the block
 * that it fills.
 */
#include "platform/sound/modules.h"

#include <cstring>

#include "platform/core/console.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/sif/modules.h"
#include "platform/sif/rpc.h"
#include "platform/sound/sdr.h"
#include "platform/sound/soundkit.h"
#include "platform/sound/synth.h"

namespace sound {
namespace {

struct StreamServer {
  iop::sceSifQueueData queue;
  iop::sceSifServeData serve;
  uint32_t buffer = 0, reply = 0;
};

StreamServer& T() {
  static StreamServer s;
  return s;
}

// Function number and size must both match, because StreamPlayerCall reads a whole block and is
// given no length. A refusal sends a zeroed block with -1 in word 0, the word where BuildReply
// puts its result.
void* ServeStream(int fno, void* buffer, int size) {
  auto* reply = iop::HostPtr<uint8_t>(T().reply);
  if (fno != kStreamFunction || size != kStreamBlockBytes) {
    platform::Printf("SKSADPCM: call 0x%x of %d bytes refused\n", fno, size);
    std::memset(reply, 0, kStreamBlockBytes);
    reinterpret_cast<int32_t*>(reply)[0] = -1;
    return reply;
  }
  StreamPlayerCall(static_cast<const uint8_t*>(buffer), reply);
  return reply;
}

void StreamThread(void*) {
  StreamServer& s = T();
  iop::sceSifInitRpc(0);
  iop::sceSifSetRpcQueue(&s.queue, iop::GetThreadId());
  iop::sceSifRegisterRpc(&s.serve, kStreamServer, ServeStream, iop::HostPtr<void>(s.buffer), kStreamBlockBytes,
                         nullptr, nullptr, &s.queue);
  iop::sceSifRpcLoop(&s.queue);
}

int Resident(int, char**) { return 0; }
int Synthesizer(int, char**) {
  ResetSynthModules();
  return 0;
}
int Sdrdrv(int, char**) {
  StartSdrServer();
  return 0;
}
int SkSound(int, char**) {
  // SoundKitPacket reads eight words whatever the function, so the packet is first copied into
  // zeroed words: one of 12 bytes arrives with its first argument set and the other five 0. Bytes
  // past 64 are cut off.
  SetSdrUserCommand([](const uint32_t* block, int size) {
    if (size < 8) return -1;
    uint32_t packet[16] = {};
    std::memcpy(packet, block, size_t(size < 64 ? size : 64));
    return SoundKitPacket(packet);
  });
  return 0;
}
int StradPcm(int, char**) {
  ResetSoundKit();
  return 0;
}
int SkSadpcm(int, char**) {
  StartStreamServer();
  return 0;
}

}  // namespace

void StartStreamServer() {
  StreamServer& s = T();
  s = StreamServer{};
  // Both buffers must exist before the thread starts, since StreamThread passes s.buffer to the
  // registration.
  s.buffer = iop::AllocSysMemory(iop::kAllocLow, kStreamBlockBytes);
  s.reply = iop::AllocSysMemory(iop::kAllocLow, kStreamBlockBytes);
  iop::ThreadParam p;
  p.thread = StreamThread;
  p.priority = 36;
  p.stacksize = 0x800;
  int id = iop::CreateThread(p);
  if (id > 0) iop::StartThread(id, nullptr);
  else platform::Printf("SKSADPCM: cannot create the server thread (%d)\n", id);
}

void RegisterModules() {
  static bool done = false;
  if (done) return;
  done = true;
  sif::RegisterModule("LIBSD.IRX", Resident);
  sif::RegisterModule("SDRDRV.IRX", Sdrdrv);
  sif::RegisterModule("MODHSYN.IRX", Synthesizer);
  sif::RegisterModule("MODMIDI.IRX", Resident);
  sif::RegisterModule("MODSEIN.IRX", Resident);
  sif::RegisterModule("MODSESQ.IRX", Resident);
  sif::RegisterModule("STRADPCM.IRX", StradPcm);
  sif::RegisterModule("SKSOUND.IRX", SkSound);
  sif::RegisterModule("SKSADPCM.IRX", SkSadpcm);
  sif::RegisterModule("SKHSYNTH.IRX", Resident);
  sif::RegisterModule("SKSESQ.IRX", Resident);
}

}  // namespace sound
