// Music requests: game code names a music scene; the scene becomes a pair of BgmTrack rows (one
// per stream channel) that is requested at once or queued until the stream is free. The
// request word carries change, stop and fade-out to ServiceMusic, which runs once a frame before
// BgmUpdate and gives the music layer its channel commands.
#pragma once

#include <cstdint>

constexpr uint32_t kMusicChange = 0x2;
constexpr uint32_t kMusicStop = 0x8;
constexpr uint32_t kMusicFadeOut = 0x80;
constexpr int kSoundTestEntries = 26;

struct MusicRequestState {
  int32_t requested[2];   // rows of the track to start
  int32_t queued[2];      // rows waiting to be played; -1 in the first: none
  int32_t change_countdown;
};

// Request bits: 0x2 change track, 0x8 stop, 0x80 fade out.
extern uint32_t MusicRequest;
extern MusicRequestState MusicRequests;
// First rows of the options' sound-test entries (the second row is the first plus one).
extern const int32_t SoundTestRows[kSoundTestEntries];

// The rows a music scene id chooses (ids other than the scene ids are rows themselves, the
// second argument the second row): false, with nothing stored, when a row lies outside the
// table.
bool MusicRows(int id, int second, int32_t rows[2]);

void ResetMusic();
void RequestMusic(int id, int second);
void QueueMusic(int id, int second);
void RequestMusicByNumber(int n);
void StartQueuedMusic();
void StopMusic();
void FadeOutMusic();
void ServiceMusic();
