// The racer's music: IVB streams played through voicesrv's stream server.
//
// Bgm_Drive runs once a frame (from Sound_Update) and walks each request through open, start,
// play, stop and close with one remote command at a time; Bgm_Poll asks for the stream's status
// every tenth frame. The race-music layer (Music_*) asks for music by number and pauses it.
#pragma once

#include <cstdint>

constexpr int kBgmTracks = 26;
constexpr int kBgmTrackBytes = 64;
constexpr int kMusicIds = 18;
constexpr uint16_t kBgmMaxVolume = 0x3fff;

// Driver phases.
constexpr int kBgmIdle = 0;
constexpr int kBgmOpen = 1;
constexpr int kBgmWaitOpen = 2;
constexpr int kBgmSetVolume = 3;
constexpr int kBgmStop = 4;
constexpr int kBgmWaitStop = 5;
constexpr int kBgmClose = 6;
constexpr int kBgmWaitClose = 7;
constexpr int kBgmStart = 8;
constexpr int kBgmPlaying = 9;

// Frames of idle status that end a stop or a finished stream.
constexpr int kBgmIdleFrames = 30;
// The status is asked for once in this many frames.
constexpr int kBgmPollFrames = 10;

struct BgmDriverState {
  int32_t phase;
  char path[64];         // the pending or current file; empty = none
  uint16_t volume;       // requested stream volume
  uint16_t frames;       // frames counted in the stop and play phases
  int16_t handle;        // the handle of the command waited for; -7 none; -8/-5 a refused queueing
  int8_t request;        // 1 while a play request waits to be opened
  int8_t play_once;
  int16_t fade_type;     // always 0: start at full volume
  uint16_t fade_length[2];
};

// The race-music record.
struct MusicState {
  uint8_t requested;  // 0 none
  uint8_t current;
  uint8_t spare;
  uint8_t paused;
  int8_t countdown;   // frames before a finished race track is started again
};

extern BgmDriverState BgmDriver;
extern uint16_t BgmClientVolume;  // the last volume queued with VAG_CMD_SET_VOL
extern uint16_t BgmPollCount;     // 0-9
extern MusicState Music;
// Music id 0-17 to track index (id 0 is never used).
extern const uint8_t MusicTrackTable[kMusicIds];

// Cleared when the client binds: the driver, the poll count; the client volume becomes 0x3fff.
void Bgm_ResetDriver();

// The 64-byte entry of the track list (index taken as a byte; past the list: an empty entry,
// which plays nothing): a NUL-terminated path, byte 63 the play-once flag.
const char* Bgm_GetTrack(int index);
// Records a play request and stops the current stream first. Returns -1; -2 (and nothing
// changes) for a path of more than 63 characters. A null or empty path only stops.
int Bgm_Play(int play_once, int volume, int fade_type, int fade_in, int fade_out, const char* path);
int Bgm_Stop();
// The per-frame driver: the phase.
int Bgm_Drive();
int Bgm_Poll();
// The stream state of the status copy; 0 idle.
int Bgm_Status();
// -2 without sending when the volume (clamped to 0x3fff) is the one last queued.
int Bgm_SetVolume(int volume);
int Bgm_GetVolume();

// Music volume for a music option 0-5 (another value: the boot option).
uint16_t Sound_BgmVolumeOf(int option);
int Sound_SetBgmVolume(int option);
int Sound_SetMusicVolume();
int Sound_GetBgmVolume();

void Music_Request(int id);
void Music_Service();
void Music_Update();
void Music_Stop();
void Music_Pause(int on);
int Music_IsIdle();
void Music_Reset();
