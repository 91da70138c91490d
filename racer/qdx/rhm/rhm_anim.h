// Key-frame animation: key tracks of full local matrices and the player that drives a node
// hierarchy with them.
//
// A track holds keys in increasing time order and drives one hierarchy node. A player groups a
// model's tracks (one per channel), may restrict playback to a range of keys of its first track,
// and, given a frame number, writes the interpolated local matrix of every driven node and marks
// the node animated. The player keeps no time: the caller advances the frame it passes.
//
// Interpolation blends two keys row by row; the three axis rows are renormalised one by one
// (not made orthogonal), the position row is blended as it is. A time outside the keys' span is
// clamped to the first or last interval; an interval of zero length gives its first key.
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"
#include "racer/qdx/rhm/rhm_hrchy.h"

struct alignas(16) RhmKey {
  Mat4 matrix;    // rows 0-2 the node's axes (w 0), row 3 its position (w normally 1)
  uint32_t time;  // the frame at which the key applies
  uint32_t spare[3];
};
static_assert(sizeof(RhmKey) == 80);

struct RhmTrack {
  RhmKey* keys;      // count keys, increasing times
  int32_t count;     // at least 2 for interpolation
  int32_t period;    // the track repeats after this many frames; 0 or less: always time 0
  int32_t target;    // index of the hierarchy node the track drives
};

// End modes of RhmAnim_SetLoop.
constexpr int32_t kRhmAnimStop = 1;  // stop at the end of the range; any other value wraps

// Results of RhmAnim_Update.
constexpr int32_t kRhmAnimRunning = 0;
constexpr int32_t kRhmAnimWrapped = 1;
constexpr int32_t kRhmAnimStopped = 2;

struct RhmAnim {
  RhmTrack** tracks;  // one per channel
  int32_t channels;
  int32_t first;      // key range of the first track; first below 0: no range
  int32_t last;
  int32_t start;      // time of key `first` (0 with no range)
  int32_t length;     // time of key `last` minus start (0 with no range)
  int32_t endMode;    // kRhmAnimStop or wrap
  int32_t clone;      // 1 when the tracks belong to another player
};

// A track of `keyCount` zeroed keys. 0, 5 when memory runs out, 8 for a negative key count.
int32_t RhmTrack_Create(RhmTrack** out, int32_t keyCount, int32_t period, int32_t target);
// A player with `channels` empty channels and no range. 0, 5, or 8 for a negative count.
int32_t RhmAnim_Create(RhmAnim** out, int32_t channels);
// Attaches the track to the channel. 0, or 8 for a channel outside the player.
int32_t RhmAnim_SetTrack(RhmAnim* player, int32_t channel, RhmTrack* track);
// A player sharing the source's tracks (its own table of the same references) with the source's
// range, start, length and end mode, marked as a clone. 0, 5, or 8 without a source.
int32_t RhmAnim_Clone(RhmAnim** out, const RhmAnim* source);
int32_t RhmAnim_SetLoop(RhmAnim* player, int32_t mode);
// Sets the key range; changes nothing when first or last is not below the first track's key
// count. A negative first means no range. 0.
int32_t RhmAnim_SetRange(RhmAnim* player, int32_t first, int32_t last);
// Plays `frame` into the hierarchy: kRhmAnimRunning, kRhmAnimWrapped or kRhmAnimStopped.
// Channels without a track, and tracks whose node lies outside the hierarchy, are skipped.
int32_t RhmAnim_Update(RhmAnim* player, RhmHrchy* hierarchy, int32_t frame);
// Frees the player; a player that is not a clone frees its tracks and their keys too. Clones
// must be freed before the player they were cloned from. 0.
int32_t RhmAnim_Free(RhmAnim* player);

// The steps of an update.
// Evaluates the track at `time` (taken as unsigned) into the node's local matrix.
void RhmTrack_Eval(const RhmTrack* track, RhmHrchyNode* node, uint32_t time);
// The key index i with key[i].time <= t <= key[i + 1].time, found by bisection; kept within
// 0 .. count - 2 (0 for fewer than two keys).
int32_t RhmTrack_FindKey(uint32_t t, const RhmTrack* track);
// node.local = keys[index] blended toward keys[index + 1] by factor (rows 0-2 renormalised).
void RhmTrack_Lerp(RhmHrchyNode* node, const RhmKey* keys, int32_t index, float factor);
