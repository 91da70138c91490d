/*
 * Plays streamed tracks on sound processor voices and answers the sound kit's command packets. For
 * a stream, StreamPlayerCall sets up tracks, TakeChunks moves incoming data into each track's
 * ring, and KeyOn fills a two-half buffer in sound memory and starts a voice that loops over it.
 * The player thread then polls the voice positions and refills the half just left from the ring.
 * SoundKitPacket hands out numbered handles and follows them back to a bank when an effect is
 * played. Both paths keep their state in K(), which the player thread also uses.
 */
#include "platform/sound/soundkit.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/core/machine.h"
#include "platform/sound/bank.h"
#include "platform/sound/libsd.h"
#include "platform/sound/synth.h"
#include "platform/spu/spu.h"

namespace sound {
namespace {

constexpr int kStreamCore = 1;
// A half has to last longer than this, or a change of half can be missed. At pitch 0x1000 (48000
// samples a second, 28 in a 16-byte block) 10 ms plays 480 samples, about 275 bytes.
constexpr uint32_t kPollUsec = 10'000;  // the player's look at its voices while tracks play
// Stream refills use channel 1 and packet uploads channel 0, so waiting for one kind does not wait
// for the other.
constexpr int kTransferChannel = 1;

// One stream voice and its buffers. Data enters at xfer, is queued in the ring, is composed in
// staging and is sent to spu. The queued bytes start at ring_read and run for ring_fill bytes,
// wrapping at ring_size; ring_read stays below ring_size and ring_fill never exceeds it. After
// set-up spu_size is exactly two halves.
struct Track {
  int state = kTrackInitialised;
  uint8_t record[kTrackRecordBytes] = {};
  uint32_t spu = 0, spu_size = 0, half = 0;
  uint32_t ring = 0, ring_size = 0, xfer = 0, xfer_size = 0;
  uint32_t ring_read = 0, ring_fill = 0;
  uint32_t staging = 0;  // I/O memory of spu_size bytes the halves are composed in
  uint16_t vol_left = 0, vol_right = 0, pitch = 0x1000;
  int playing_half = 0;
  // True while the voice runs, which the state alone does not tell: a paused track stays keyed,
  // and a started one is not keyed until KeyOn.
  bool keyed = false;
  // Bytes queued, bytes lost to a full ring, and halves padded with silence while keyed. Setting a
  // track up again does not clear them.
  uint64_t taken = 0, dropped = 0, underruns = 0;
};

struct Port {
  Track tracks[kStreamTracks];
};

struct KitState {
  // Handles start at 1, so 0 is never valid. Synths and synth ports draw on the same counter: a
  // first synth gets 1 and a port opened on it gets 2.
  int next_synth = 1, next_seq = 1, next_bank = 1, next_stream = 1;
  int ports_given = 0;
  struct Bank {
    uint32_t header = 0, header_size = 0, body = 0, body_size = 0;
  };
  std::map<int, Bank> banks;           // synth handle -> its bank
  std::map<int, int> port_synth;       // synth port -> synth handle
  std::map<int, int> bank_port;        // bank handle -> synth port
  Port ports[kStreamPorts];
  int thread = 0;
  bool hooked = false;
};

KitState& K() {
  static KitState k;
  return k;
}

uint32_t Word(const uint8_t* p, int offset) {
  uint32_t v;
  std::memcpy(&v, p + offset, 4);
  return v;
}
void PutWord(uint8_t* p, int offset, uint32_t v) { std::memcpy(p + offset, &v, 4); }
uint16_t Half(const uint8_t* p, int offset) {
  uint16_t v;
  std::memcpy(&v, p + offset, 2);
  return v;
}

void EnsureHooks() {
  if (K().hooked) return;
  // ResetSoundKit carries this flag over, so the reset hook is added once although the reset
  // clears the rest of the state.
  K().hooked = true;
  platform::AddResetHook([] {
    ResetSoundKit();
    ResetSynthModules();
  });
}

int VoiceOf(int port, int track) { return port * kStreamTracks + track; }

// ---- Playing ----------------------------------------------------------------------------------

void ReleaseStaging(Track& t) {
  if (t.staging) iop::FreeSysMemory(t.staging);
  t.staging = 0;
}

void KeyOff(int port, int track) {
  Track& t = K().ports[port].tracks[track];
  if (t.keyed) {
    int v = VoiceOf(port, track);
    // Volume goes to 0 before key-off so that the envelope's release is not heard.
    iop::sceSdSetParam(sd::Voice(kStreamCore, v) | sd::kVoiceVolumeLeft, 0);
    iop::sceSdSetParam(sd::Voice(kStreamCore, v) | sd::kVoiceVolumeRight, 0);
    iop::sceSdSetSwitch(sd::kSwitchKeyOff | kStreamCore, 1u << v);
  }
  t.keyed = false;
}

// Silences the voice and discards the queued data. Staging memory survives a stop, so that a
// set-up of the same size can reuse it; a return to kTrackInitialised frees it.
void StopTrack(int port, int track, int new_state) {
  Track& t = K().ports[port].tracks[track];
  KeyOff(port, track);
  t.ring_read = t.ring_fill = 0;
  t.state = new_state;
  if (new_state == kTrackInitialised) ReleaseStaging(t);
}

void ApplyVolumes(int port, int track) {
  Track& t = K().ports[port].tracks[track];
  int v = VoiceOf(port, track);
  // Pitch 0 holds a paused voice where it is, and restoring the pitch resumes it from there.
  // Callers must therefore change the state before they call this.
  bool paused = t.state == kTrackPaused;
  // Bit 15 is kept clear because it would turn the value from a fixed level into a volume sweep.
  iop::sceSdSetParam(sd::Voice(kStreamCore, v) | sd::kVoiceVolumeLeft, t.vol_left & 0x7fff);
  iop::sceSdSetParam(sd::Voice(kStreamCore, v) | sd::kVoiceVolumeRight, t.vol_right & 0x7fff);
  iop::sceSdSetParam(sd::Voice(kStreamCore, v) | sd::kVoicePitch, paused ? 0 : t.pitch);
}

// Composes half h of the track's sound-memory buffer from its ring (silence where the ring runs
// short) with the loop flags that keep the voice circling the buffer, and sends it.
void FillHalf(Track& t, int h) {
  uint8_t* dst = iop::Translate(t.staging + uint32_t(h) * t.half, t.half);
  // The copy may wrap. With a ring of 4096 read at 4000, 3000 bytes queued and a half of 2048, 96
  // bytes come from the end and 1952 from the start; ring_read becomes 1952 and ring_fill 952.
  uint32_t n = std::min(t.half, t.ring_fill);
  uint32_t first = std::min(n, t.ring_size - t.ring_read);
  std::memcpy(dst, iop::Translate(t.ring + t.ring_read, first), first);
  if (n > first) std::memcpy(dst + first, iop::Translate(t.ring, n - first), n - first);
  std::memset(dst + n, 0, t.half - n);
  t.ring_read = (t.ring_read + n) % t.ring_size;
  t.ring_fill -= n;
  // The fills that KeyOn makes before the voice runs are not counted as underruns.
  if (n < t.half && t.keyed) ++t.underruns;
  // Byte 1 of each 16-byte block holds its loop flags: 1 end, 2 repeat, 4 loop start. The flags in
  // the stream are overwritten, so this must follow the copy. The first block of the buffer gets 6
  // and the last gets 3, which sends the voice back to the start; without that it would run on
  // into other sound memory.
  for (uint32_t b = 0; b < t.half; b += 16) dst[b + 1] = 2;
  if (h == 0) dst[1] = 6;
  if (h == 1) dst[t.half - 16 + 1] = 3;
  iop::sceSdVoiceTrans(kTransferChannel, sd::kTransWrite, t.staging + uint32_t(h) * t.half,
                       t.spu + uint32_t(h) * t.half, t.half);
}

void WakePlayer();

void KeyOn(int port, int track) {
  Track& t = K().ports[port].tracks[track];
  if (t.keyed) return;
  // Both halves must have reached sound memory before key-on, or the voice would play what was
  // there earlier; hence the wait on the channel.
  FillHalf(t, 0);
  FillHalf(t, 1);
  iop::sceSdVoiceTransStatus(kTransferChannel, sd::kStatusWait);
  int v = VoiceOf(port, track);
  uint16_t e = sd::Voice(kStreamCore, v);
  iop::sceSdSetParam(e | sd::kVoiceAdsr1, 0x000f);
  iop::sceSdSetParam(e | sd::kVoiceAdsr2, 0x1fc0);
  iop::sceSdSetAddr(sd::kVoiceAddrStart + e, t.spu);
  // Set after the two fills, and before WakePlayer, because the player thread goes back to sleep
  // when it finds no keyed track.
  t.keyed = true;
  t.playing_half = 0;
  ApplyVolumes(port, track);
  iop::sceSdSetSwitch(sd::kSwitchKeyOn | kStreamCore, 1u << v);
  WakePlayer();
}

bool AnyKeyed() {
  for (auto& p : K().ports)
    for (auto& t : p.tracks)
      if (t.keyed) return true;
  return false;
}

// Refills the half a voice has left.
void ServiceVoices() {
  for (int p = 0; p < kStreamPorts; ++p) {
    for (int i = 0; i < kStreamTracks; ++i) {
      Track& t = K().ports[p].tracks[i];
      if (!t.keyed) continue;
      uint32_t cur = iop::sceSdGetAddr(sd::kVoiceAddrCurrent + sd::Voice(kStreamCore, VoiceOf(p, i)));
      // With spu at 0x5000 and half 0x800, addresses 0x5800 to 0x5fff give half 1 and any other
      // gives half 0.
      int h = (cur >= t.spu + t.half && cur < t.spu + 2 * t.half) ? 1 : 0;
      // A crossing frees the half that was playing, and it takes the next bytes of the ring. While
      // the voice stays in one half nothing is sent, so the ring drains at the rate of playback.
      if (h != t.playing_half) {
        FillHalf(t, t.playing_half);
        t.playing_half = h;
      }
    }
  }
}

void PlayerThread(void*) {
  for (;;) {
    if (AnyKeyed()) {
      iop::DelayThread(kPollUsec);
      ServiceVoices();
    } else {
      iop::SleepThread();
    }
  }
}

void WakePlayer() {
  KitState& k = K();
  // The thread is created at the first key-on, and creation is tried again at the next one if it
  // failed. A new thread needs no wake-up, since its first pass already finds the keyed track.
  if (k.thread <= 0) {
    iop::ThreadParam tp;
    tp.thread = PlayerThread;
    tp.priority = 38;
    tp.stacksize = 0x800;
    k.thread = iop::CreateThread(tp);
    if (k.thread <= 0) {
      platform::Printf("STRADPCM: cannot create the player thread (%d)\n", k.thread);
      return;
    }
    iop::StartThread(k.thread, nullptr);
    return;
  }
  iop::WakeupThread(k.thread);
}

// ---- Stream commands --------------------------------------------------------------------------

bool SetUpTrack(int port, int track, const uint8_t* rec) {
  Track& t = K().ports[port].tracks[track];
  uint32_t spu = Word(rec, 20), spu_size = Word(rec, 24);
  uint32_t ring = Word(rec, 32), ring_size = Word(rec, 36);
  uint32_t xfer = Word(rec, 44), xfer_size = Word(rec, 48);
  // Halves are whole 16-byte blocks: a size of 0x1010 gives 0x808, rounded down to 0x800, and the
  // track then uses 0x1000 bytes.
  uint32_t half = (spu_size / 2) & ~15u;
  if (spu == 0 || half == 0 || ring == 0 || ring_size < 16 || xfer == 0 || xfer_size == 0) return false;
  // The sums are 64-bit so that an address near the top of the 32-bit range cannot wrap past the
  // limit. These tests come before StopTrack, so a refused record leaves a playing track
  // undisturbed.
  if (uint64_t(spu) + spu_size > spu::kMemSize || uint64_t(ring) + ring_size > iop::kMemSize ||
      uint64_t(xfer) + xfer_size > iop::kMemSize || ring < iop::kReservedEnd || xfer < iop::kReservedEnd) {
    platform::Printf("STRADPCM: track %d.%d: buffers outside memory\n", port, track);
    return false;
  }
  StopTrack(port, track, kTrackStopped);
  // Compares with the size of the previous set-up, so it has to come before t.spu_size is
  // assigned.
  if (t.staging == 0 || t.spu_size != 2 * half) {
    ReleaseStaging(t);
    t.staging = iop::AllocSysMemory(iop::kAllocLow, 2 * half);
    if (t.staging == 0) {
      platform::Printf("STRADPCM: track %d.%d: no memory\n", port, track);
      t.state = kTrackInitialised;
      return false;
    }
  }
  std::memcpy(t.record, rec, kTrackRecordBytes);
  t.spu = spu;
  t.spu_size = 2 * half;
  t.half = half;
  t.ring = ring;
  t.ring_size = ring_size;
  t.xfer = xfer;
  t.xfer_size = xfer_size;
  t.vol_left = Half(rec, 8);
  t.vol_right = Half(rec, 10);
  t.pitch = Half(rec, 12) ? Half(rec, 12) : 0x1000;
  t.state = kTrackStopped;
  return true;
}

void TakeChunks(int port, const uint8_t* req) {
  for (int i = 0; i < kStreamTracks; ++i) {
    Track& t = K().ports[port].tracks[i];
    const uint8_t* st = req + kStatusRecordOffset + i * kStatusRecordBytes;
    uint32_t flags = Word(st, 0), filled = Word(st, 12);
    // A chunk is queued when its record has kStatusTaken set and kStatusDone clear.
    if (t.state == kTrackInitialised || !(flags & kStatusTaken) || (flags & kStatusDone)) continue;
    // Limited to the transfer area that SetUpTrack checked, whatever count the request gives.
    uint32_t n = std::min(filled, t.xfer_size);
    uint32_t room = t.ring_size - t.ring_fill;
    uint32_t keep = std::min(n, room);
    // The write position follows the queued data. With a ring of 4096, ring_read 3000 and
    // ring_fill 600, it is 3600; a chunk of 1000 puts 496 bytes there and 504 at the start.
    uint32_t at = (t.ring_read + t.ring_fill) % t.ring_size;
    uint32_t first = std::min(keep, t.ring_size - at);
    std::memcpy(iop::Translate(t.ring + at, first), iop::Translate(t.xfer, first), first);
    if (keep > first) std::memcpy(iop::Translate(t.ring, keep - first), iop::Translate(t.xfer + first, keep - first), keep - first);
    t.ring_fill += keep;
    t.taken += keep;
    t.dropped += n - keep;
  }
}

bool Started(const Track& t) {
  return t.state == kTrackStarted || t.state == kTrackPlaying || t.state == kTrackPaused;
}

// Answers with the request itself, changing the result, the track states and, where a chunk has
// been dealt with, its filled count. Other fields return as they came.
void BuildReply(int port, const uint8_t* req, uint8_t* out, int result, int command) {
  uint8_t r[kStreamBlockBytes];
  std::memcpy(r, req, kStreamBlockBytes);
  PutWord(r, 0, uint32_t(result));
  PutWord(r, 20, 0);
  if (port >= 0 && port < kStreamPorts) {
    Port& p = K().ports[port];
    uint32_t started = 0;
    for (int i = 0; i < kStreamTracks; ++i) {
      Track& t = p.tracks[i];
      if (Started(t)) started |= 1u << i;
      PutWord(r, kTrackRecordOffset + i * kTrackRecordBytes, uint32_t(t.state));
      uint8_t* st = r + kStatusRecordOffset + i * kStatusRecordBytes;
      uint32_t flags = Word(st, 0), filled = Word(st, 12), size = Word(st, 8);
      bool untaken = filled != 0 && !(flags & kStatusTaken);
      // TakeChunks runs before the reply to 0xed is built, so for that command a taken chunk no
      // longer counts as pending.
      bool pending = (flags & kStatusTaken) && !(flags & kStatusDone) && command != 0xed;
      // The count is cleared once the ring has room for another chunk of the record's size. With a
      // ring of 4096 and a size of 2048, a fill of 1600 clears it and a fill of 2100 leaves it.
      if (t.state != kTrackInitialised && !untaken && !pending && t.ring_size - t.ring_fill >= size)
        PutWord(st, 12, 0);
    }
    if (command == 0xed) PutWord(r, 16, started);
  }
  std::memcpy(out, r, kStreamBlockBytes);
}

}  // namespace

int StreamPlayerCall(const uint8_t* request, uint8_t* reply) {
  EnsureHooks();
  uint8_t req[kStreamBlockBytes];
  // Working on a copy allows request and reply to be the same memory.
  std::memcpy(req, request, kStreamBlockBytes);
  int port = int(Word(req, 8));
  // The command is the low half of this word; the high half is an argument, which 0xed reads.
  int command = int(Word(req, 12) & 0xffff);
  uint32_t mask = Word(req, 16) & 0xff;
  RecordCall("stream", command, {port, Word(req, 12), Word(req, 16)});
  int result = 0;
  if (Word(req, 0) != 0x6000000 || Word(req, 4) != 2) {
    result = -1;
  } else if (command == 0xff) {
    // Handled before the port is checked, because it stops the tracks of every port.
    for (int p = 0; p < kStreamPorts; ++p)
      for (int i = 0; i < kStreamTracks; ++i) StopTrack(p, i, kTrackInitialised);
  } else if (port < 0 || port >= kStreamPorts) {
    result = -1;
  } else {
    Port& p = K().ports[port];
    switch (command) {
      case 0xe0:
      case 0xe2:
        for (int i = 0; i < kStreamTracks; ++i) StopTrack(port, i, kTrackInitialised);
        break;
      case 0xe1:
        for (int i = 0; i < kStreamTracks; ++i) {
          const uint8_t* rec = req + kTrackRecordOffset + i * kTrackRecordBytes;
          // A record with sound address 0 leaves its track as it was.
          if (Word(rec, 20) != 0) SetUpTrack(port, i, rec);
        }
        break;
      // Makes tracks that are set up ready for command 0x01, which skips a track that is merely
      // stopped. It empties the ring, so chunks meant for the new start must be sent after it.
      case 0xe5:
        for (int i = 0; i < kStreamTracks; ++i) {
          Track& t = p.tracks[i];
          if (t.state == kTrackInitialised) continue;
          KeyOff(port, i);
          t.ring_read = t.ring_fill = 0;
          t.state = kTrackStarted;
        }
        break;
      case 0x01:
        for (int i = 0; i < kStreamTracks; ++i)
          if ((mask >> i & 1) && Started(p.tracks[i])) {
            if (p.tracks[i].state == kTrackStarted) p.tracks[i].state = kTrackPlaying;
            KeyOn(port, i);
          }
        break;
      case 0x07:
        for (int i = 0; i < kStreamTracks; ++i) {
          Track& t = p.tracks[i];
          const uint8_t* rec = req + kTrackRecordOffset + i * kTrackRecordBytes;
          if (!(mask >> i & 1) || t.state == kTrackInitialised) continue;
          t.vol_left = Half(rec, 8);
          t.vol_right = Half(rec, 10);
          // A pitch of 0 keeps the present one, while the volumes are replaced even by 0.
          if (Half(rec, 12)) t.pitch = Half(rec, 12);
          if (t.keyed) ApplyVolumes(port, i);
        }
        break;
      case 0x81:
      case 0x89:
        for (int i = 0; i < kStreamTracks; ++i) {
          Track& t = p.tracks[i];
          if (!(mask >> i & 1) || !Started(t)) continue;
          if (command == 0x81 && t.state == kTrackPlaying) t.state = kTrackPaused;
          if (command == 0x89 && t.state == kTrackPaused) t.state = kTrackPlaying;
          if (t.keyed) ApplyVolumes(port, i);
        }
        break;
      case 0xec:
      case 0xee:
        break;
      case 0xed:
        if ((Word(req, 12) >> 16) == 1) TakeChunks(port, req);
        break;
      case 0xef:
        for (int i = 0; i < kStreamTracks; ++i)
          if (Started(p.tracks[i])) StopTrack(port, i, kTrackStopped);
        break;
      default:
        result = -1;
        break;
    }
  }
  BuildReply(port, req, reply, result, command);
  return result;
}

TrackView StreamTrack(int port, int track) {
  TrackView v;
  if (port < 0 || port >= kStreamPorts || track < 0 || track >= kStreamTracks) return v;
  const Track& t = K().ports[port].tracks[track];
  v.state = t.state;
  v.voice = t.state == kTrackInitialised ? -1 : VoiceOf(port, track);
  v.ring_fill = t.ring_fill;
  v.taken = t.taken;
  v.dropped = t.dropped;
  v.underruns = t.underruns;
  return v;
}

void ResetSoundKit() {
  KitState& k = K();
  bool hooked = k.hooked;
  k = KitState{};
  // Keeps the hook flag, so that EnsureHooks does not add a second hook.
  k.hooked = hooked;
}

// ---- Command packets --------------------------------------------------------------------------

int SoundKitPacket(const uint32_t* w) {
  EnsureHooks();
  KitState& k = K();
  uint32_t module = w[0];
  uint32_t fn = w[1];
  const uint32_t* a = w + 2;
  RecordCall("sk", int(module | fn), {a[0], a[1], a[2], a[3], a[4], a[5]});
  switch (module) {
    case 0x0000000:
      if (fn == 2 && a[0] == 3 && a[1] == 128) {
        // The kit's output level, 0-127 a side: the master volumes of both cores.
        for (int core = 0; core < 2; ++core) {
          // 127 gives 0x3fff and 64 gives 8256 (0x2040); levels above 127 count as 127.
          iop::sceSdSetParam(uint16_t(sd::kMasterLeft + core), uint16_t(std::min(a[2], 127u) * 0x3fff / 127));
          iop::sceSdSetParam(uint16_t(sd::kMasterRight + core), uint16_t(std::min(a[3], 127u) * 0x3fff / 127));
        }
      }
      if (fn == 10) {
        if (a[0] != 1 || a[3] == 0) return -1;
        if (uint64_t(a[1]) + a[3] > iop::kMemSize || uint64_t(a[2]) + a[3] > spu::kMemSize || a[1] < iop::kReservedEnd)
          return -1;
        if (iop::sceSdVoiceTrans(0, sd::kTransWrite, a[1], a[2], a[3]) < 0) return -1;
        // The answer waits for the upload, so the caller may then reuse the source memory and play
        // the data.
        iop::sceSdVoiceTransStatus(0, sd::kStatusWait);
      }
      return 0;
    case 0x1000000:
      if (fn == 0) {
        if (a[0] == 3) {
          if (a[2] < iop::kReservedEnd || uint64_t(a[2]) + a[3] > iop::kMemSize || uint64_t(a[4]) + a[5] > spu::kMemSize)
            return -1;
          // The addresses are stored, not the contents: the header is read when an effect plays
          // and has to stay in place until then.
          k.banks[k.next_synth] = {a[2], a[3], a[4], a[5]};
          return k.next_synth++;
        }
        if (a[0] == 5) {
          if (!k.banks.count(int(a[2]))) return -1;
          k.port_synth[k.next_synth] = int(a[2]);
          return k.next_synth++;
        }
        return -1;
      }
      return 0;
    case 0x2000000:
      return 0;
    case 0x4000000:
      if (fn == 0) {
        if (a[0] == 0) return a[2] != 0 ? k.next_seq++ : -1;
        if (a[0] == 5) {
          // A bank joins an open synth port to a sequence handle already given out, from 1 to
          // next_seq - 1.
          if (!k.port_synth.count(int(a[1])) || int(a[2]) <= 0 || int(a[2]) >= k.next_seq) return -1;
          k.bank_port[k.next_bank] = int(a[1]);
          return k.next_bank++;
        }
        return -1;
      }
      if (fn == 2) {
        auto b = k.bank_port.find(int(a[0]));
        if (b == k.bank_port.end()) return -1;
        if (a[2] == 10) {
          // Effect n: program n of the bank at its base note, sounding under its number.
          const KitState::Bank& bank = k.banks[k.port_synth[b->second]];
          BankProgram prog;
          bool playable = ReadProgram(bank.header, int(a[4] & 0x7f), &prog, bank.body_size);
          uint32_t note = playable ? prog.base_note : 60;
          // Packs status, program, note and velocity from the low byte up: program 5 at note 60
          // gives 0x7f3c05a0. A program that cannot be read uses note 60 and passes header 0.
          uint32_t msg = 0xa0 | (a[4] & 0x7f) << 8 | (note & 0x7f) << 16 | 127u << 24;
          SoundKitEffect(b->second % iop::kSynthPorts, a[4], msg, playable ? bank.header : 0, bank.body);
        }
      }
      return 0;
    case 0x6000000:
      if (fn == 0) {
        if (a[0] == 10) return k.next_stream++;
        // Port numbers start at 0, matching the range that StreamPlayerCall accepts; once all are
        // given out the result is -1.
        if (a[0] == 5) return k.ports_given < kStreamPorts ? k.ports_given++ : -1;
        return -1;
      }
      return fn == 1 ? 0 : -1;
    default:
      platform::Printf("SKSOUND: unknown module word 0x%x\n", module);
      return -1;
  }
}

}  // namespace sound
