/*
 * Sends commands to the sound modules on the I/O processor and keeps the main CPU's record of each
 * stream port. The short senders at the end go through SendPacket and need StartSoundRemote first;
 * StreamCommand exchanges a whole control block with the server that BindStreamServer has bound.
 * While a port runs, updates send filled chunks as one DMA list, and a poll must see that list
 * finish before the next can go out. Start, poll and update commands take a port from idle to
 * running, to stopping and back to idle.
 */
#include "shooter/core/sound/soundkit.h"

#include <cstring>
#include <initializer_list>

#include "platform/core/console.h"
#include "platform/core/hardware.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/sif/rpc.h"
#include "platform/sound/sdr.h"

StreamPortRecord StreamPorts[kStreamPortCount];

namespace {

constexpr int kPacketBytes = 64;
constexpr int kStreamFunction = 0x90f0;
constexpr uint32_t kStreamServerNumber = 0x80000780;
constexpr int kPacketModules = 5;  // module words 0x0, 0x1, 0x2, 0x4, 0x6 (x 0x1000000)

sceSifClientData g_stream_client;
uint32_t* g_packets = nullptr;               // kPacketModules packets of 16 words
StreamControlBlock* g_replies = nullptr;     // one reply block per port

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  g_stream_client = sceSifClientData{};
  g_packets = nullptr;
  g_replies = nullptr;
  std::memset(StreamPorts, 0, sizeof(StreamPorts));
});

// Called before the buffers are used, because a machine reset sets both pointers back to null.
void EnsureBuffers() {
  if (g_packets == nullptr) g_packets = static_cast<uint32_t*>(ee::Static(kPacketModules * kPacketBytes, 64));
  if (g_replies == nullptr) g_replies = ee::StaticNew<StreamControlBlock>(kStreamPortCount, 64);
}

int PacketSlot(uint32_t module) {
  switch (module) {
    case 0x0000000: return 0;
    case 0x1000000: return 1;
    case 0x2000000: return 2;
    case 0x4000000: return 3;
    // Packets of the stream module, 0x6000000, use this last slot.
    default: return 4;
  }
}

int SendPacket(uint32_t module, uint32_t function, std::initializer_list<int32_t> args) {
  EnsureBuffers();
  uint32_t* packet = g_packets + PacketSlot(module) * (kPacketBytes / 4);
  // The packet is reused, so clearing it removes arguments left by a longer earlier call. Two
  // header words leave room for 14 arguments; the longest sender here passes 6.
  std::memset(packet, 0, kPacketBytes);
  packet[0] = module;
  packet[1] = function;
  int i = 2;
  for (int32_t a : args) packet[i++] = uint32_t(a);
  return sceSdRemote(1, kSdrUserCommand, packet, kPacketBytes);
}

bool ValidPort(int port) { return port >= 0 && port < kStreamPortCount; }

// Commands 0xec and 0xee: the status records that hold a chunk not yet taken become one SIF DMA
// list. Returns the number of requests.
int CollectTransfers(StreamPortRecord& p, StreamControlBlock& b) {
  // One list is in flight at a time: nothing more is collected until PollTransfer has set pending
  // back to 0.
  if (p.state == kPortRunning && p.pending == 0 && b.word5 == 0) {
    int count = 0;
    for (int i = 0; i < kStreamTrackCount; ++i) {
      int32_t st = b.tracks[i].state;
      StreamStatusRecord& s = b.status[i];
      if (!(st == 11 || st == 22 || st == 30 || st == 31)) continue;
      // Passes over records with no size or no data, and chunks already handed to a transfer,
      // which would otherwise be sent twice.
      if (s.size == 0 || s.filled == 0 || (s.flags & kStreamTaken)) continue;
      p.list[count] = sceSifDmaData{s.source, b.tracks[i].transfer.address, int32_t(s.size), 0};
      ++count;
      s.flags |= kStreamTaken;
    }
    return count;
  }
  // Last step of a stop: the port becomes idle at the first update that finds no transfer pending.
  if (p.state == kPortStopping && p.pending == 0) p.state = kPortIdle;
  return 0;
}

// Command 0xed before sending: the poll of the port's last transfer.
uint32_t PollTransfer(StreamPortRecord& p, StreamControlBlock& b) {
  // 0 means a transfer is still in flight or the port is idle, 1 that it has just finished, 2 that
  // a running port had none pending, 3 that a stopping port has none left. StreamCommand shifts
  // the value up 16 bits, so 1 goes out as command word 0x100ed.
  uint32_t poll = 0;
  if (p.state == kPortRunning) {
    if (p.pending != 0 && sceSifDmaStat(p.dma) < 0) {
      p.pending = 0;
      poll = 1;
    } else if (p.pending == 0) {
      poll = 2;
    }
  } else if (p.state == kPortStopping) {
    if (p.pending != 0 && sceSifDmaStat(p.dma) < 0) {
      p.pending = 0;
      // The transfer no longer reads these chunks, so the records of channels still in the running
      // mask can be emptied.
      for (int i = 0; i < kStreamTrackCount; ++i)
        if (p.running >> i & 1) b.status[i] = StreamStatusRecord{0, 0, 0, 0};
    }
    if (p.pending == 0) poll = 3;
  }
  return poll;
}

}  // namespace

void StartSoundRemote(int value) {
  sceSdRemoteInit();
  sceSdRemote(1, kSdrInit, value);
}

int BindStreamServer() {
  EnsureBuffers();
  sceSifInitRpc(0);
  for (;;) {
    if (sceSifBindRpc(&g_stream_client, kStreamServerNumber, kSifRpcWait) < 0) return kStreamBadBind;
    // A bind can succeed while the server is not yet registered on the I/O processor; the server
    // field then stays 0 and the bind is tried again.
    if (g_stream_client.server != 0) break;
    platform::Spin();
  }
  std::memset(StreamPorts, 0, sizeof(StreamPorts));
  return 0;
}

int StreamCommand(int port, int command, StreamControlBlock* block, uint32_t argument) {
  EnsureBuffers();
  if (!ValidPort(port)) return kStreamRefused;
  StreamPortRecord& p = StreamPorts[port];
  // Must come before the null test, since StreamEnd passes no block.
  if (command == kStreamEnd) block = &g_replies[port];
  if (block == nullptr) return kStreamNoBlock;
  StreamControlBlock& b = *block;
  uint32_t poll = 0;
  int collected = 0;
  switch (command) {
    case kStreamInit:
      for (int i = 0; i < kStreamTrackCount; ++i) {
        std::memset(&b.tracks[i], 0, sizeof(StreamTrackRecord));
        b.tracks[i].state = kTrackStateInit;
        b.status[i] = StreamStatusRecord{0, 0, 0, 0};
      }
      break;
    case kStreamUpdate:
    case kStreamUpdate2:
      collected = CollectTransfers(p, b);
      break;
    case kStreamPoll:
      poll = PollTransfer(p, b);
      break;
    case kStreamStart:
      // One running channel refuses the whole mask: with channel 0 running, a start with mask 3
      // fails.
      if (argument & p.running) return kStreamRefused;
      break;
    case kStreamPlay:
    case kStreamVolume:
    case kStreamPause:
    case kStreamResume:
      // Other commands send word 4 as it stands in the block; start and stop use the argument for
      // the port's masks.
      b.argument = argument;
      break;
    case kStreamStop:
      if (p.state != kPortRunning) return kStreamRefused;
      break;
    default:
      break;
  }
  b.module = kStreamModule;
  b.function = 2;
  b.port = uint32_t(port);
  b.command = uint32_t(command) | poll << 16;
  StreamControlBlock& reply = g_replies[port];
  if (sceSifCallRpc(&g_stream_client, kStreamFunction, kSifRpcWait, &b, sizeof(b), &reply, sizeof(reply),
                    nullptr, nullptr) != 0) {
    // Nothing reached the player: a taken mark must not wait for a transfer that never starts.
    if (collected != 0)
      for (StreamStatusRecord& s : b.status) s.flags &= ~kStreamTaken;
    return -1;
  }
  int result = int32_t(reply.module);
  switch (command) {
    case kStreamSetTracks:
      // 960 bytes are the 32-byte header and eight tracks of 116 bytes, so the caller's status
      // records, which follow them, are kept.
      std::memcpy(&b, &reply, 960);
      break;
    case kStreamStart:
      if (result == 0) {
        // CollectTransfers picks tracks by the state in the caller's block, so the states the
        // player reports are copied back into it.
        for (int i = 0; i < kStreamTrackCount; ++i) b.tracks[i].state = reply.tracks[i].state;
        p.state = kPortRunning;
        p.running |= argument;
        // Drops an earlier stop of these channels, which the next poll would otherwise apply to
        // the new playback.
        p.stopped &= ~argument;
      }
      break;
    case kStreamUpdate:
    case kStreamUpdate2:
      if (collected != 0) {
        // The DMA begins only after the server has answered the update. The pending count then
        // holds back further lists until a poll sees this one finish.
        uint32_t id = sceSifSetDma(p.list, collected);
        if (id == 0) {
          platform::Printf("StreamCommand: SIF DMA refused\n");
          for (StreamStatusRecord& s : b.status) s.flags &= ~kStreamTaken;
        } else {
          p.dma = id;
          ++p.pending;
        }
      }
      break;
    case kStreamPoll:
      for (StreamStatusRecord& s : b.status)
        if (s.flags & kStreamTaken) s.flags |= kStreamDone;
      // A stop only records its mask; the channels leave the running mask here. Until this poll a
      // stopped channel still counts as running, and a start on it is refused.
      p.running &= ~p.stopped;
      // Word 4 of the reply at 0 begins the wind-down: later polls wait for any pending transfer,
      // and an update then makes the port idle.
      if (reply.argument == 0 && p.state == kPortRunning) p.state = kPortStopping;
      break;
    case kStreamStop:
      if (result == 0) p.stopped |= argument;
      break;
    default:
      break;
  }
  return result;
}

int StreamEnd() { return StreamCommand(0, kStreamEnd, nullptr, 0); }

const StreamControlBlock* StreamReply(int port) {
  EnsureBuffers();
  return ValidPort(port) ? &g_replies[port] : nullptr;
}

// Leaves the pending count alone, so the next poll still notices and reports the finished
// transfer.
void StreamWaitTransfer(int port) {
  if (!ValidPort(port)) return;
  const StreamPortRecord& p = StreamPorts[port];
  if (p.pending == 0) return;
  while (sceSifDmaStat(p.dma) >= 0) platform::Spin();
}

int SoundKitCommand(int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  return SendPacket(0x0000000, 2, {a0, a1, a2, a3, a4});
}
int SoundKitTransfer(int32_t a0, int32_t a1, int32_t a2, int32_t a3) {
  return SendPacket(0x0000000, 10, {a0, a1, a2, a3});
}
int SynthRegister(int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  return SendPacket(0x1000000, 0, {a0, a1, a2, a3, a4, a5});
}
int SynthCommand(int32_t a0, int32_t a1, int32_t a2, int32_t a3) {
  return SendPacket(0x1000000, 2, {a0, a1, a2, a3});
}
int KitModule2Command(int32_t a0, int32_t a1) { return SendPacket(0x2000000, 3, {a0, a1}); }
int SequenceRegister(int32_t a0, int32_t a1, int32_t a2, int32_t a3) {
  return SendPacket(0x4000000, 0, {a0, a1, a2, a3});
}
int SequenceCommand(int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  return SendPacket(0x4000000, 2, {a0, a1, a2, a3, a4});
}
// These two go by packet rather than by control block, so they neither need the bound stream
// server nor change the port records.
int StreamRegister(int32_t a0, int32_t a1, int32_t a2) { return SendPacket(0x6000000, 0, {a0, a1, a2}); }
int StreamRelease(int32_t a0, int32_t a1) { return SendPacket(0x6000000, 1, {a0, a1}); }
