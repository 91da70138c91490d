/*
 * Plays streamed music with a state machine that Bgm_Drive moves on by at most one phase per call.
 * Bgm_Play and Bgm_Stop only record what is wanted and steer an active stream towards stop; the
 * driver then stops, closes, opens, sets the volume and starts, holding at most one sound handle
 * for the reply it awaits. The Music functions sit on top, turning a music id into a track and
 * restarting it when the stream falls idle. Everything judges the stream by a polled status copy,
 * which is why idle has to last several frames before it counts.
 */
#include "racer/core/sound_bgm.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/core/machine.h"
#include "racer/core/sound.h"

using namespace voicesrv;

BgmDriverState BgmDriver;
uint16_t BgmClientVolume = kBgmMaxVolume;
uint16_t BgmPollCount = 0;
MusicState Music;

// Indexed by music id, giving a track index: id 5 gives 7, the file ZP08S, and id 17 gives 25, the
// looping ZP26S. Id 0 has an entry, but Music_Service reads 0 as no request.
const uint8_t MusicTrackTable[kMusicIds] = {0, 2, 3, 4, 5, 7, 9, 11, 13, 8, 6, 10, 12, 15, 14, 16, 17, 25};

namespace {

constexpr int kMusicRetryFrames = 60;

using TrackEntry = std::array<char, kBgmTrackBytes>;

// Entries 0-19 ZP01S-ZP20S, 20 ERROR, 21 ZP22S (all played once), 22-25 ZP23S-ZP26S (looping).
std::array<TrackEntry, kBgmTracks> MakeTracks() {
  std::array<TrackEntry, kBgmTracks> t{};
  for (int i = 0; i < kBgmTracks; ++i) {
    if (i == 20)
      std::snprintf(t[i].data(), kBgmTrackBytes, "cdrom0:\\ZEPT\\SOUND\\IVB\\ERROR");
    else
      std::snprintf(t[i].data(), kBgmTrackBytes, "cdrom0:\\ZEPT\\SOUND\\IVB\\ZP%02dS.IVB", i + 1);
    // The last byte of an entry is no part of the path: it holds the play-once flag that
    // StartMusic passes on.
    t[i][kBgmTrackBytes - 1] = i < 22 ? 1 : 0;
  }
  return t;
}

const std::array<TrackEntry, kBgmTracks> g_tracks = MakeTracks();
const TrackEntry g_no_track{};

void ClearDriver() {
  BgmDriver = BgmDriverState{};
  BgmDriver.handle = kSoundNoHandle;
  BgmDriver.fade_length[0] = BgmDriver.fade_length[1] = 1;
}

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  ClearDriver();
  BgmClientVolume = kBgmMaxVolume;
  BgmPollCount = 0;
  Music = MusicState{};
});

bool MovesToStop(int phase) {
  // The phases left out are idle, which has nothing to stop, and those already stopping or
  // closing, which reach open by themselves while a request is set.
  return phase == kBgmPlaying || phase == kBgmOpen || phase == kBgmWaitOpen || phase == kBgmSetVolume ||
         phase == kBgmStart;
}

// Queues a stream command with the first free handle: the handle, or the refusal (-8, -5).
int QueueCommand(uint32_t function, int data_mode = kSoundValue, const void* block = nullptr) {
  return Sound_Queue(0, Sound_AllocHandle(kSoundRequestFree), data_mode, function, 0, block);
}

// Lets go of the slot of the command the driver holds, if any.
void FreeHeld() {
  // Written directly because Sound_TakeResult would leave a pending slot pending. A reply that
  // arrives later is dropped by FileReply.
  if (BgmDriver.handle >= 0 && BgmDriver.handle < kSoundHandles) SoundHandleTable[BgmDriver.handle] = kSoundFree;
  BgmDriver.handle = kSoundNoHandle;
}

// The reply the driver waits for: false while it is pending; otherwise the slot is freed.
bool TakeHeld(int32_t* value) {
  int32_t r = Sound_TakeResult(BgmDriver.handle);
  if (r == kSoundPending) return false;
  BgmDriver.handle = kSoundNoHandle;
  *value = r;
  return true;
}

// kSoundNoHandle means that no command is held, so it does not count as a refusal.
bool Refused(int16_t handle) { return handle < 0 && handle != kSoundNoHandle; }

void StartMusic(int id) {
  const char* entry = Bgm_GetTrack(MusicTrackTable[id]);
  Bgm_Play(entry[kBgmTrackBytes - 1], Sound_GetBgmVolume(), 0, 1, 1, entry);
}

}  // namespace

// Music is left alone, so Music_Update can start the current music again after a reconnect.
void Bgm_ResetDriver() {
  ClearDriver();
  BgmPollCount = 0;
  BgmClientVolume = kBgmMaxVolume;
}

const char* Bgm_GetTrack(int index) {
  int i = index & 0xff;
  // Only the low byte counts: 256 gives track 0. An index past the table gives an empty path,
  // which sends the driver back to idle.
  return i < kBgmTracks ? g_tracks[size_t(i)].data() : g_no_track.data();
}

int Bgm_Play(int play_once, int volume, int fade_type, int fade_in, int fade_out, const char* path) {
  size_t length = path ? strnlen(path, kVagOpenPathBytes) : 0;
  // The length equals the limit when no terminator was found. Returning here leaves the previous
  // request intact.
  if (length >= kVagOpenPathBytes) return kSoundBadRequest;  // does not fit the open's request
  BgmDriver.request = 1;
  BgmDriver.volume = uint16_t(volume < 0 ? 0 : volume > kBgmMaxVolume ? kBgmMaxVolume : volume);
  BgmDriver.play_once = int8_t(play_once);
  BgmDriver.fade_type = int16_t(fade_type);
  BgmDriver.fade_length[0] = uint16_t(fade_in == 0 ? 1 : fade_in);
  BgmDriver.fade_length[1] = uint16_t(fade_out == 0 ? 1 : fade_out);
  std::memset(BgmDriver.path, 0, sizeof(BgmDriver.path));
  if (length) std::memcpy(BgmDriver.path, path, length);
  BgmDriver.frames = 0;
  // From idle the request flag alone is enough. An active stream must first be stopped and closed,
  // and the request flag then leads on to open.
  if (MovesToStop(BgmDriver.phase)) BgmDriver.phase = kBgmStop;
  return kSoundOk;
}

int Bgm_Stop() {
  BgmDriver.request = 0;
  BgmDriver.frames = 0;
  BgmDriver.fade_type = 0;
  BgmDriver.fade_length[0] = BgmDriver.fade_length[1] = 1;
  if (MovesToStop(BgmDriver.phase)) BgmDriver.phase = kBgmStop;
  return kSoundOk;
}

int Bgm_Poll() {
  if (BgmPollCount == 0) Sound_Queue(0, kSoundNoHandle, kSoundValue, VAG_CMD_GET_STATUS | kSoundMark, 0);
  // The count moves on even if the queue refused the query, so a missed poll waits for the next
  // round.
  BgmPollCount = uint16_t((BgmPollCount + 1) % kBgmPollFrames);
  return kSoundOk;
}

int Bgm_Status() { return int(SoundClient.status & kVagStateMask); }

int Bgm_SetVolume(int volume) {
  uint16_t v = uint16_t(volume < 0 ? 0 : volume > kBgmMaxVolume ? kBgmMaxVolume : volume);
  // An unchanged volume also returns kSoundBadRequest, so callers have to look for kSoundQueueFull
  // to detect a real refusal.
  if (v == BgmClientVolume) return kSoundBadRequest;
  int r = Sound_Queue(0, kSoundNoHandle, kSoundValue, VAG_CMD_SET_VOL, uint32_t(v) << 16 | v);
  if (r != kSoundQueueFull) BgmClientVolume = v;  // remembered only once queued
  return r;
}

int Bgm_GetVolume() { return BgmClientVolume; }

int Bgm_Drive() {
  BgmDriverState& d = BgmDriver;
  int32_t value = 0;
  switch (d.phase) {
    case kBgmIdle:
      if (d.request) {
        d.phase = kBgmOpen;
        d.frames = 0;
      }
      break;
    case kBgmOpen: {
      // The request is consumed here, so a request flag seen in a later phase means a new one has
      // come in. The path stays, which lets a refused open be repeated.
      d.request = 0;
      if (d.path[0] == 0) {
        d.phase = kBgmIdle;
        break;
      }
      uint8_t block[kVagOpenPathBytes] = {};
      std::memcpy(block, d.path, sizeof(d.path));
      int h = QueueCommand(VAG_CMD_OPEN | kSoundMark, kSoundBlock64, block);
      if (h < 0) break;  // tried again next frame
      d.handle = int16_t(h);
      d.phase = kBgmWaitOpen;
      break;
    }
    case kBgmWaitOpen:
      if (!TakeHeld(&value)) break;
      if (value > 0) {
        d.phase = d.request ? kBgmStop : kBgmSetVolume;
      } else {
        // A file already open (0), a failed open (-2), or a reply that no open gives: close and
        // open again.
        d.request = 1;
        d.phase = kBgmStop;
      }
      break;
    case kBgmSetVolume:
      if (d.request) {
        d.phase = kBgmStop;
        break;
      }
      // Only a full queue holds the driver in this phase; it then tries again on the next call.
      if (BgmClientVolume != d.volume && Bgm_SetVolume(d.volume) == kSoundQueueFull) break;
      d.phase = kBgmStart;
      break;
    case kBgmStart: {
      if (d.request) {
        d.phase = kBgmStop;
        break;
      }
      int h = QueueCommand((d.play_once ? VAG_CMD_START : VAG_CMD_START_LOOP) | kSoundMark);
      if (h < 0) break;
      // The start's slot is kept while the music plays and is let go by FreeHeld in the stop or
      // close phase.
      d.handle = int16_t(h);
      d.phase = kBgmPlaying;
      d.frames = 0;
      // With the count at 1 the next kBgmPollFrames - 1 polls send no query.
      BgmPollCount = 1;
      break;
    }
    case kBgmPlaying:
      // The status copy may still date from before the start, so a single idle reading does not
      // prove that the stream has ended.
      if (Bgm_Status() == 0) {
        if (++d.frames >= kBgmIdleFrames) {
          d.phase = kBgmClose;
          d.frames = 0;
        }
      } else if (d.request) {
        d.phase = kBgmStop;
      }
      break;
    case kBgmStop:
      // The open or start command may still own a slot; without this it would be lost when the
      // stop's handle replaces it.
      FreeHeld();
      d.handle = int16_t(QueueCommand(VAG_CMD_STOP_DIRECT | kSoundMark));
      // The phase moves on even if the queue refused the stop; the wait phase notices the refusal
      // and comes back here.
      d.phase = kBgmWaitStop;
      d.frames = 0;
      break;
    case kBgmWaitStop:
      if (Refused(d.handle)) {
        d.handle = kSoundNoHandle;
        d.phase = kBgmStop;
        break;
      }
      // Once the reply is taken the handle is kSoundNoHandle, so later frames skip this test and
      // only count idle status.
      if (d.handle >= 0 && !TakeHeld(&value)) break;
      if (Bgm_Status() != 0) break;
      if (++d.frames >= kBgmIdleFrames) {
        d.phase = kBgmClose;
        d.frames = 0;
      }
      break;
    case kBgmClose: {
      FreeHeld();  // the start's slot, when the stream ended by itself
      int h = QueueCommand(VAG_CMD_CLOSE | kSoundMark);
      if (h < 0) break;
      d.handle = int16_t(h);
      d.phase = kBgmWaitClose;
      d.frames = 0;
      break;
    }
    case kBgmWaitClose:
      if (!TakeHeld(&value)) break;
      if (value == kReplyError) {
        d.phase = kBgmStop;  // the stream still runs
        break;
      }
      // An empty path leaves nothing to open, so the request is dropped and the driver goes idle.
      if (d.path[0] == 0) d.request = 0;
      if (d.request) {
        d.phase = kBgmOpen;
      } else {
        d.phase = kBgmIdle;
        BgmPollCount = 1;
      }
      break;
    default:
      ClearDriver();
      break;
  }
  return d.phase;
}

// ---- Music volume --------------------------------------------------------------------------------

uint16_t Sound_BgmVolumeOf(int option) {
  int o = option >= 0 && option <= 5 ? option : kSoundOptionDefault;
  // Each lower option divides by one more: with a maximum of 0x3fff, option 5 gives 16383, option
  // 3 gives 5461 and option 1 gives 3276.
  return o == 0 ? 0 : uint16_t(kBgmMaxVolume / (6 - o));
}

int Sound_SetBgmVolume(int option) { return Bgm_SetVolume(Sound_BgmVolumeOf(option)); }

int Sound_SetMusicVolume() { return Sound_SetBgmVolume(Sound_OptionBgmVolume()); }

int Sound_GetBgmVolume() { return Sound_BgmVolumeOf(Sound_OptionBgmVolume()); }

// ---- Race music ----------------------------------------------------------------------------------

void Music_Request(int id) {
  // Id 0 is accepted and cancels a request that is still waiting.
  if (id >= 0 && id < kMusicIds) Music.requested = uint8_t(id);
}

void Music_Service() {
  // Starting a track makes the driver set that track's volume, so a paused game has to be muted
  // again here.
  if (Music.paused && BgmClientVolume != 0) Sound_SetBgmVolume(0);
  if (Music.requested == 0) return;
  if (Bgm_Status() != 0) {
    Bgm_Stop();  // the request stays until the stream is idle
    return;
  }
  StartMusic(Music.requested);
  Music.current = Music.requested;
  Music.requested = 0;
}

void Music_Update() {
  if (Music.requested != 0 || Music.current == 0) return;
  // A new start takes several frames to show in the status. Without the 60-call gap each call
  // would run Bgm_Play again and send the driver back to stop before the track had opened.
  if (Music.countdown > 0) {
    Music.countdown--;
    return;
  }
  if (Bgm_Status() != 0) return;
  StartMusic(Music.current);
  Music.countdown = kMusicRetryFrames;
}

void Music_Stop() {
  Bgm_Stop();
  Music.requested = 0;
}

void Music_Pause(int on) {
  // Only bit 0 counts, so 2 resumes. Pausing just mutes: the stream runs on underneath.
  if (on & 1) {
    Sound_SetBgmVolume(0);
    Music.paused = 1;
  } else {
    Sound_SetMusicVolume();
    Music.paused = 0;
  }
}

int Music_IsIdle() { return Bgm_Status() == 0 ? 1 : 0; }

// Unlike Music_Stop this also forgets the current music, so Music_Update has nothing to restart,
// but it sends no stop to the stream.
void Music_Reset() { Music = MusicState{}; }
