/*
 * Streams two-channel music from disc files to the sound hardware, a chunk at a time. MusicCommand
 * selects a table row for a channel and marks channels for priming; BgmUpdate, called repeatedly,
 * then loads the first chunk, starts the stream, gives the play command a few calls later and
 * keeps refilling the buffers. Stops and fades set bits in Bgm.finished, which MusicVolumeStep
 * takes out of Bgm.active. Bgm holds the progress and g_block the records exchanged with the
 * player, so BgmInit has to run before any of the others.
 */
#include "shooter/core/sound/bgm.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/console.h"
#include "platform/core/hardware.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/disc/cdvd.h"
#include "platform/sif/modules.h"
#include "shooter/core/base/cdfile.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/sound/soundmem.h"
#include "shooter/data/music_tables.h"

namespace {

// Rows 2k and 2k+1 both name the file of track k, which InitTable relies on when it divides the
// row by two.
static_assert(kBgmTracks == kBgmRows / 2);

constexpr int kSoundMemEntries = 32;
// Address bit that selects the uncached view of main memory.
constexpr uint32_t kUncached = 0x20000000;
constexpr int kStopPollLimit = 1000;

SoundMemBlock g_sound_mem_work[kSoundMemEntries];
StreamControlBlock* g_block = nullptr;
uint8_t* g_channel_buffer[2] = {nullptr, nullptr};
uint8_t* g_read_buffer = nullptr;

void InitTable() {
  for (int r = 0; r < kBgmRows; ++r) {
    const BgmTrackFile& f = BgmTrackFiles[r / 2];
    // Handle -1 marks a row whose file is not open; SoundShutdown skips such rows.
    BgmTrackTable[r] = BgmTrack{f.path, -1, f.loop, f.loopOffset, 0, 0};
  }
}

// The variable exists only to register the hook. The buffers are forgotten rather than freed, and
// EnsureBuffers allocates them again on the next use.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  InitTable();
  Bgm = BgmState{};
  MusicSilent = 1;
  MusicRequestPending = 0;
  MusicDiscReady = 0;
  g_block = nullptr;
  g_channel_buffer[0] = g_channel_buffer[1] = nullptr;
  g_read_buffer = nullptr;
});

// Allocates what is still missing, so repeated calls cost nothing. The read buffer holds both
// channels interleaved and needs at least twice kBgmChunk, since Deliver reads that far.
void EnsureBuffers() {
  if (g_block == nullptr) g_block = ee::StaticNew<StreamControlBlock>(1, 64);
  for (uint8_t*& b : g_channel_buffer)
    if (b == nullptr) b = static_cast<uint8_t*>(ee::Static(kBgmChunk, 64));
  if (g_read_buffer == nullptr) g_read_buffer = static_cast<uint8_t*>(ee::Static(kBgmRead, 64));
}

int Stream(int command, uint32_t argument) { return StreamCommand(Bgm.port, command, g_block, argument); }

BgmTrack& RowOf(int channel) { return BgmTrackTable[Bgm.row[channel]]; }

// Seeks a row's file, retrying until the file layer takes it (with the message when asked).
void SeekRow(const BgmTrack& t, int position, bool report) {
  while (FileLseek(t.handle, position, 0) < 0) {
    if (report) platform::Printf("ERROR: cannot seek %s\n", t.path);
    platform::NoteRetry("seek", t.path);
    platform::Spin();
  }
  platform::NoteSuccess("seek", t.path);
}

// Requests memory until it is granted.
template <class Alloc>
uint32_t AllocRetry(const char* what, Alloc alloc) {
  for (;;) {
    int64_t a = alloc();
    // Zero and negative results both count as refused. The function does not return without
    // memory, so callers have no failure to handle.
    if (a > 0) {
      platform::NoteSuccess("allocation", what);
      return uint32_t(a);
    }
    platform::NoteRetry("allocation", what);
    platform::Spin();
  }
}

// Splits `per_channel` bytes of each channel out of the read buffer (16-byte blocks, left first)
// into the channel buffers and hands them to the player.
void Deliver(uint32_t per_channel) {
  per_channel = std::min(per_channel, kBgmChunk);
  // The previous transfer must be over before its source buffers are overwritten.
  StreamWaitTransfer(Bgm.port);
  for (uint32_t at = 0; at < per_channel; at += 16) {
    uint32_t n = std::min<uint32_t>(16, per_channel - at);
    // At offset 16, for instance, the left channel takes bytes 32 to 47 of the read buffer and the
    // right takes 48 to 63.
    std::memcpy(g_channel_buffer[0] + at, g_read_buffer + 2 * at, n);
    std::memcpy(g_channel_buffer[1] + at, g_read_buffer + 2 * at + 16, n);
  }
  for (int ch = 0; ch < 2; ++ch) {
    g_block->status[ch].flags = 0;
    // A non-zero count marks the chunk as waiting. Refill starts no new read until the player's
    // reply shows it back at zero.
    g_block->status[ch].filled = per_channel;
  }
}

// The first chunk of a track: 1 once it is in both channel buffers.
int FillFirstChunk(int channel) {
  BgmTrack& t = RowOf(channel);
  // The first call seeks and starts the read, and later calls only ask whether it is done. A
  // refused read leaves the state at 0, so the next call tries again.
  if (Bgm.priming_state == 0) {
    t.finished = 0;
    SeekRow(t, 0, false);
    if (channel != 0) return 0;  // channel 0's read fills both channels
    if (FileRead(t.handle, g_read_buffer, int(kBgmRead)) < 0) return 0;
    Bgm.priming_state = 1;
    return 0;
  }
  if (!FileIsDone(t.handle)) return 0;
  Deliver(kBgmChunk);
  Bgm.priming_state = 0;
  return 1;
}

void PrimeStream() {
  // Channel 0's bit drives priming for both channels; a request for channel 1 alone stays pending.
  if (!(Bgm.priming & 1)) return;
  if (FillFirstChunk(0) != 1) return;
  // Sent only after both buffers are filled, so the stream has data from its start. The play
  // command follows later from BgmUpdate.
  Stream(kStreamStart, 3);
  Bgm.active |= 3;
  Bgm.priming &= ~3u;
}

// Half of the bytes read belong to each channel. State 1 waits for a read that brings data, state
// 3 for one that began at the very end of the file.
void StartRead(BgmTrack& t) {
  int n = FileRead(t.handle, g_read_buffer, int(kBgmRead));
  Bgm.bytes_per_channel = n / 2;
  Bgm.refill_state = Bgm.bytes_per_channel == 0 ? 3 : 1;
}

// Channel 0's refill, which fills both channel buffers.
void Refill() {
  BgmTrack& t = RowOf(0);
  switch (Bgm.refill_state) {
    case 0:
      // Waits until the player has emptied the last chunk. A finished track without a loop reads
      // no more.
      if (StreamReply(Bgm.port)->status[0].filled != 0 || t.finished != 0) return;
      StartRead(t);
      return;
    case 1:
      if (!FileIsDone(t.handle)) return;
      // A short read means the file ended inside this chunk.
      if (Bgm.bytes_per_channel < int32_t(kBgmChunk)) {
        if (t.loop) {
          // loop_offset counts bytes of one channel while the file interleaves two, hence the
          // doubling: 4096 becomes file position 8192. The seek is made now so that the next read
          // continues from there.
          SeekRow(t, int(2 * t.loop_offset), true);
          Deliver(uint32_t(Bgm.bytes_per_channel));
        } else {
          // Stops state 0 from reading past the end.
          ++t.finished;
          Deliver(kBgmChunk);
        }
      } else {
        Deliver(kBgmChunk);
      }
      Bgm.refill_state = 0;
      return;
    case 3:
      if (!FileIsDone(t.handle)) return;
      if (t.loop) {
        // Read again from the loop point; that chunk is delivered by state 1.
        SeekRow(t, int(2 * t.loop_offset), true);
        StartRead(t);
        // If the loop point yields nothing either, going back to state 0 waits for the player
        // before another attempt.
        if (Bgm.refill_state == 3) Bgm.refill_state = 0;
      } else {
        ++t.finished;
        Bgm.refill_state = 0;
      }
      return;
    default:
      Bgm.refill_state = 0;
      return;
  }
}

void PollUntilStopped() {
  // Each poll refreshes the reply that MusicStatus reads. The limit keeps a silent player from
  // hanging the game; giving up costs only a message.
  for (int i = 0; i < kStopPollLimit; ++i) {
    Stream(kStreamPoll, 0);
    if (MusicStatus() == kTrackStateStopped) return;
  }
  platform::Printf("BGM: the stream did not report its tracks stopped\n");
}

// Stops the channels of `mask`: the stream command's result. The player stops the whole port,
// so a channel whose stop is refused because the port no longer runs has been stopped already.
int StopChannels(uint32_t mask) {
  int r = Stream(kStreamStop, mask);
  bool stopped = r == 0 || (r == kStreamRefused && StreamPorts[Bgm.port].state != kPortRunning);
  if (stopped) {
    // Rewinds the files so that a later start begins at the top.
    for (int ch = 0; ch < 2; ++ch)
      if (mask >> ch & 1) SeekRow(RowOf(ch), 0, false);
    // Only noted here; the channels stay in Bgm.active until MusicVolumeStep runs.
    Bgm.finished |= mask;
    // A refused stop means the port was already down, so there is nothing to wait for. This
    // happens when both channels fade out together and channel 0's stop has halted the port.
    if (r == 0) PollUntilStopped();
  }
  return r;
}

// Writes the volumes of the sound output into both track records and sends them: false when a
// command failed.
bool SendOutputVolumes(bool mono) {
  for (int ch = 0; ch < 2; ++ch) {
    StreamTrackRecord& rec = g_block->tracks[ch];
    rec.change = 3;
    // In stereo, channel 0 sounds only on the left and channel 1 only on the right; in mono both
    // go to both sides.
    rec.volume_left = (mono || ch == 0) ? kBgmFullVolume : 0;
    rec.volume_right = (mono || ch == 1) ? kBgmFullVolume : 0;
    if (Stream(kStreamVolume, 1u << ch) != 0) {
      platform::Printf("ストリームボリューム設定失敗\n");
      return false;
    }
  }
  return true;
}

// One step of every fading channel: true when a channel fell silent.
bool FadeStep() {
  bool silenced = false;
  for (int ch = 0; ch < 2; ++ch) {
    uint32_t bit = 1u << ch;
    if (!(Bgm.fading & bit)) continue;
    StreamTrackRecord& rec = g_block->tracks[ch];
    rec.change = 3;
    // The subtraction is done in int and held at 0, because the unsigned field would wrap round to
    // a loud value.
    rec.volume_left = uint16_t(std::max(0, int(rec.volume_left) - kBgmFadeStep));
    rec.volume_right = uint16_t(std::max(0, int(rec.volume_right) - kBgmFadeStep));
    if (rec.volume_left != 0 || rec.volume_right != 0) {
      Stream(kStreamVolume, bit);
      continue;
    }
    Bgm.fading &= ~bit;
    StopChannels(bit);
    silenced = true;
  }
  return silenced;
}

// An empty mask passes, which StopMusicNow depends on.
bool AllActive(uint32_t mask) { return (Bgm.active & mask) == mask; }

}  // namespace

BgmTrack BgmTrackTable[kBgmRows];
BgmState Bgm;
int32_t MusicSilent = 1;
int32_t MusicRequestPending = 0;
int32_t MusicDiscReady = 0;

StreamControlBlock* BgmBlock() {
  EnsureBuffers();
  return g_block;
}

uint8_t* BgmChannelBuffer(int channel) {
  EnsureBuffers();
  return (channel == 0 || channel == 1) ? g_channel_buffer[channel] : nullptr;
}

void BgmInit() {
  EnsureBuffers();
  InitTable();
  // The remote side and its server come first, since the commands below go through them, and
  // SoundMemInit must precede the SoundMemAlloc calls.
  StartSoundRemote(32);
  BindStreamServer();
  SoundMemInit(g_sound_mem_work, kSoundMemEntries);

  SoundKitCommand(0, 143, 0);
  SoundKitCommand(3, 131, 261, 0, 0);
  SoundKitCommand(3, 130, 1);
  SoundKitCommand(3, 132, 31, 31);
  SoundKitCommand(3, 128, 127, 127);

  Bgm = BgmState{};
  // The kit handle is registered first because the port's registration takes it as an argument.
  Bgm.kit_handle = StreamRegister(10, -1);
  Bgm.port = StreamRegister(5, -1, Bgm.kit_handle);
  if (Bgm.port < 0 || Bgm.port >= kStreamPortCount) {
    platform::Printf("BGM: no stream port (%d)\n", Bgm.port);
    // Port 0 stands in for an invalid one so that later indexing of StreamPorts stays in range.
    Bgm.port = 0;
  }
  Stream(kStreamInit, 0);

  for (int ch = 0; ch < 2; ++ch) {
    StreamTrackRecord& rec = g_block->tracks[ch];
    rec.zero = 0;
    rec.channel = uint8_t(ch);
    rec.mode = 0;
    rec.volume_left = ch == 0 ? kBgmFullVolume : 0;
    rec.volume_right = ch == 0 ? 0 : kBgmFullVolume;
    rec.pitch = 4096;
    rec.word_255 = 255;
    rec.word_dfca = 0xdfca;
    Bgm.spu_buffer[ch] = AllocRetry("sound memory", [] { return int64_t(SoundMemAlloc(kBgmChunk)); });
    Bgm.ring_buffer[ch] = AllocRetry("I/O heap", [] { return int64_t(sceSifAllocIopHeap(kBgmRingBytes)); });
    Bgm.transfer_buffer[ch] = AllocRetry("I/O heap", [] { return int64_t(sceSifAllocIopHeap(kBgmChunk)); });
    rec.spu = StreamBuffer{Bgm.spu_buffer[ch], kBgmChunk, 0};
    rec.ring = StreamBuffer{Bgm.ring_buffer[ch], kBgmRingBytes, 0};
    rec.transfer = StreamBuffer{Bgm.transfer_buffer[ch], kBgmChunk, 0};
    g_block->status[ch] = StreamStatusRecord{0, ee::AddrOf(g_channel_buffer[ch]) | kUncached, kBgmChunk, 0};
  }
  // Sent once both track records are complete, with their buffer addresses filled in.
  Stream(kStreamSetTracks, 3);

  Bgm.priming_state = 0;
  Bgm.refill_state = 0;
  Bgm.start_countdown = 0;
  MusicRequestPending = 0;
  BossRushMusic = 0;
  Bgm.last_output = 0;  // the volumes above are STEREO's

  for (BgmTrack& t : BgmTrackTable) {
    t.handle = FileOpen(t.path, kFileStream);
    // A missing file is reported but does not stop the set-up; its row keeps a negative handle.
    if (t.handle < 0) {
      platform::Printf("ERROR: file not open %s\n", t.path);
      continue;
    }
    // Seeking to the end returns the size; the next seek rewinds the file for playing.
    t.size = uint32_t(FileLseek(t.handle, 0, 2));
    FileLseek(t.handle, 0, 0);
  }
}

void BgmUpdate() {
  EnsureBuffers();
  MusicDiscReady = sceCdDiskReady(kCdNoWait) == kCdComplete ? 1 : 0;

  if (Bgm.start_countdown != 0) ++Bgm.start_countdown;
  // PrimeStream sets both active bits further down, so the next update starts the count at 1 and
  // play is commanded on the fifth update after priming.
  if (Bgm.active == 3 && Bgm.previous_active != 3) Bgm.start_countdown = 1;
  if (Bgm.start_countdown >= 5 && Bgm.active == 3) {
    MusicCommand(0, 2, 3);
    Bgm.start_countdown = 0;
  }
  Bgm.previous_active = Bgm.active;

  if (Bgm.priming != 0) PrimeStream();

  if (Bgm.active != 0) {
    Refill();
    Stream(kStreamUpdate, 0);
  }

  if (Bgm.fading != 0) {
    // During a fade MusicSilent is raised as soon as one channel reaches zero; without a fade it
    // simply follows the active bits.
    if (FadeStep()) MusicSilent = 1;
  } else {
    MusicSilent = Bgm.active == 0 ? 1 : 0;
  }
}

void MusicVolumeStep() {
  if (Bgm.active != 0) Stream(kStreamPoll, 0);
  // Removes the channels stopped since the last call, after the poll so that a status update comes
  // first.
  Bgm.active &= ~Bgm.finished;
  Bgm.finished = 0;
  ApplySoundOutput();
}

void SetStreamVolumes() {
  EnsureBuffers();
  SendOutputVolumes(SoundOutputSetting == 1);
}

void ApplySoundOutput() {
  if (SoundOutputSetting == Bgm.last_output) return;
  // Recorded before sending, so a failed send is not repeated until the setting changes again.
  Bgm.last_output = SoundOutputSetting;
  bool mono = SoundOutputSetting == 1;
  if (SendOutputVolumes(mono)) SynthCommand(0, 113, mono ? 0 : 1);
}

int MusicCommand(int channel, int command, int argument) {
  EnsureBuffers();
  uint32_t mask = uint32_t(argument) & 3;
  switch (command) {
    // Only prepares the start: BgmUpdate does the reading. Command 8 must have chosen the row
    // beforehand, because the seek uses it.
    case 1:
      SetStreamVolumes();
      SeekRow(RowOf(channel & 1), 0, false);
      MusicRequestPending = 1;
      Bgm.priming |= mask;
      Bgm.active &= ~mask;
      Bgm.finished &= ~mask;
      // A read the refill left running belongs to the track before.
      Bgm.refill_state = 0;
      Bgm.priming_state = 0;
      return 0;
    case 2: {
      // Play is refused until priming has made all the requested channels active.
      if (!AllActive(mask)) return -1;
      Stream(kStreamVolume, mask);
      int r = Stream(kStreamPlay, mask);
      MusicRequestPending = 0;
      Bgm.finished &= ~mask;
      return r;
    }
    case 3: {
      if (!AllActive(mask)) return -1;
      int r = StopChannels(mask);
      MusicRequestPending = 0;
      return r;
    }
    case 5: {
      if (!AllActive(mask)) return -1;
      // The same command pauses and resumes. It resumes only if all channels of the mask are
      // paused; if just one is, the call pauses both.
      if ((Bgm.paused & mask) == mask) {
        Bgm.paused &= ~mask;
        return Stream(kStreamResume, mask);
      }
      Bgm.paused |= mask;
      return Stream(kStreamPause, mask);
    }
    case 7:
      if (!AllActive(mask)) return -1;
      // Only marks the channels; FadeStep lowers them a little per BgmUpdate and stops them at
      // zero.
      Bgm.fading |= mask;
      return 0;
    case 8:
      // RowOf indexes the table unchecked, so this test is what keeps the row in range.
      if (channel < 0 || channel > 1 || argument < 0 || argument >= kBgmRows) return -1;
      Bgm.row[channel] = argument;
      return 0;
    case 9:
      return KitModule2Command(Bgm.port, 0);
    default:
      return -1;
  }
}

int MusicStatus() { return StreamReply(Bgm.port)->tracks[0].state; }

void StopMusicNow() {
  StopMusic();
  // Argument 0 gives an empty mask, so the stop command goes out even when nothing is active, and
  // no channel is marked finished.
  MusicCommand(0, 3, 0);
}

void SoundShutdown() {
  EnsureBuffers();
  if (Bgm.active != 0) {
    // The stop goes out first, and one update and one volume step then let the player's state
    // settle before the files and buffers are taken away.
    Stream(kStreamStop, Bgm.active);
    BgmUpdate();
    MusicVolumeStep();
  }
  for (BgmTrack& t : BgmTrackTable) {
    if (t.handle >= 0) FileClose(t.handle);
    // The handles, like the buffer addresses below, are cleared so that a second call neither
    // closes nor frees them again.
    t.handle = -1;
  }
  for (int ch = 0; ch < 2; ++ch) {
    if (Bgm.spu_buffer[ch]) SoundMemFree(Bgm.spu_buffer[ch]);
    if (Bgm.ring_buffer[ch]) sceSifFreeIopHeap(Bgm.ring_buffer[ch]);
    if (Bgm.transfer_buffer[ch]) sceSifFreeIopHeap(Bgm.transfer_buffer[ch]);
    Bgm.spu_buffer[ch] = Bgm.ring_buffer[ch] = Bgm.transfer_buffer[ch] = 0;
  }
  Stream(kStreamRelease, 0);
  // The port goes before the kit handle it was registered with, the reverse of BgmInit.
  StreamRelease(5, Bgm.port);
  StreamRelease(10, Bgm.kit_handle);
  SoundMemQuit();
  StreamEnd();
}
