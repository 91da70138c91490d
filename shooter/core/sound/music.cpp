/*
 * Turns music scene ids into pairs of table rows and passes them to the music layer over several
 * frames. The request functions only store rows and bits; ServiceMusic later reads the bits and
 * issues the MusicCommand calls. A new track is accepted at once if no request is pending and the
 * disc is ready, otherwise its rows wait in a one-place queue until StartQueuedMusic finds both
 * conditions met.
 */
#include "shooter/core/sound/music.h"

#include "platform/core/console.h"
#include "platform/core/machine.h"
#include "shooter/core/base/cdfile.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/sound/bgm.h"

uint32_t MusicRequest = 0;
MusicRequestState MusicRequests = {{0, 0}, {-1, -1}, 0};
const int32_t SoundTestRows[kSoundTestEntries] = {24, 0,  2,  4,  6,  8,  46, 10, 12, 16, 18, 20, 22,
                                                  26, 14, 34, 32, 48, 30, 50, 28, 44, 40, 42, 36, 38};

namespace {

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  MusicRequest = 0;
  MusicRequests = MusicRequestState{{0, 0}, {-1, -1}, 0};
});

void Request(const int32_t rows[2]) {
  if (MusicRequestPending == 0 && MusicDiscReady == 1) {
    MusicRequests.requested[0] = rows[0];
    MusicRequests.requested[1] = rows[1];
    MusicRequests.change_countdown = 3;
    MusicRequest |= kMusicChange;
    MusicRequestPending = 1;
  } else {
    // The queue holds a single pair, so a later request replaces one that is still waiting.
    MusicRequests.queued[0] = rows[0];
    MusicRequests.queued[1] = rows[1];
  }
}

}  // namespace

bool MusicRows(int id, int second, int32_t rows[2]) {
  int a = id, b = second;
  switch (id) {
    case 0:
      // Stage music uses rows 2n and 2n + 1, so stage index 3 gives 6 and 7; game state 19 takes
      // rows 0 and 1 whatever the stage.
      if (GameState == 19) {
        a = 0;
      } else {
        a = 2 * StageIndex;
      }
      b = a + 1;
      break;
    case 2:
      a = PlayMode == 0 ? 28 : (CountrySetting == 0 ? 30 : 50);
      b = a + 1;
      break;
    case 4:
      a = ShopMusicFlag == 0 ? 32 : 48;
      b = a + 1;
      break;
    case 6: a = 34; b = 35; break;
    case 8: a = 36; b = 37; break;
    case 10: a = 38; b = 39; break;
    case 12:
      // Stages other than 0 and 7 keep the caller's values: row 12 itself and the second argument.
      if (StageIndex == 0) {
        a = 24;
        b = 25;
      } else if (StageIndex == 7) {
        a = 26;
        b = 27;
      }
      break;
    case 14: a = 40; b = 41; break;
    case 16: a = 42; b = 43; break;
    case 18: a = 44; b = 45; break;
    default: break;
  }
  if (a < 0 || a >= kBgmRows || b < 0 || b >= kBgmRows) {
    platform::Printf("music: no rows for %d, %d\n", id, second);
    return false;
  }
  rows[0] = a;
  rows[1] = b;
  return true;
}

void ResetMusic() {
  MusicRequest = 0;
  MusicRequests.queued[0] = -1;
  MusicRequests.queued[1] = -1;
}

void RequestMusic(int id, int second) {
  int32_t rows[2];
  if (MusicRows(id, second, rows)) Request(rows);
}

void QueueMusic(int id, int second) {
  int32_t rows[2];
  if (!MusicRows(id, second, rows)) return;
  MusicRequests.queued[0] = rows[0];
  MusicRequests.queued[1] = rows[1];
}

void RequestMusicByNumber(int n) {
  if (n < 0 || n >= kSoundTestEntries) return;
  // The rows need no range test: the largest table entry is 50, so the second row is at most 51,
  // the last of the 52.
  int32_t rows[2] = {SoundTestRows[n], SoundTestRows[n] + 1};
  Request(rows);
}

void StartQueuedMusic() {
  if (MusicRequestPending != 0 || MusicDiscReady != 1 || MusicRequests.queued[0] == -1) return;
  MusicRequests.requested[0] = MusicRequests.queued[0];
  MusicRequests.requested[1] = MusicRequests.queued[1];
  MusicRequests.change_countdown = 3;
  MusicRequest |= kMusicChange;
  MusicRequests.queued[0] = -1;
  MusicRequests.queued[1] = -1;
}

void StopMusic() { MusicRequest |= kMusicStop; }

void FadeOutMusic() { MusicRequest |= kMusicFadeOut; }

// A change takes precedence over a stop, and a stop over a fade. The change spans three calls:
// with the countdown at 3 and 2 only a stop is sent, and at 1 the stop is followed by the new rows
// and a start of both channels (mask 3).
void ServiceMusic() {
  if (MusicRequest & kMusicChange) {
    MusicCommand(0, 3, 3);
    if (MusicRequests.change_countdown < 2) {
      MusicCommand(0, 8, MusicRequests.requested[0]);
      MusicCommand(1, 8, MusicRequests.requested[1]);
      MusicCommand(0, 1, 3);
      MusicRequests.change_countdown = 0;
    } else {
      --MusicRequests.change_countdown;
    }
  } else if (MusicRequest & kMusicStop) {
    MusicCommand(0, 3, 3);
  } else if (MusicRequest & kMusicFadeOut) {
    MusicCommand(0, 7, 3);
  }
  // The word is kept while a change counts down; stop or fade bits added meanwhile are cleared
  // with it without being acted on.
  if (MusicRequests.change_countdown == 0) MusicRequest = 0;
}
