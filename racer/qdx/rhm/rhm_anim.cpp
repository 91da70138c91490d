/*
 * Plays keyframed matrix animation onto the nodes of a hierarchy. RhmAnim_Update turns a frame
 * number into a time, held or wrapped at the end of the player's range, and hands it to
 * RhmTrack_Eval for each channel whose track targets an existing node. There the time is reduced
 * by the track's period, and the two keys around it are blended into the node's local matrix.
 * Ranges are taken from the key times of channel 0, so its track must be attached and filled
 * before a range is set. Clones share the original player's tracks and must not be updated after
 * it is freed.
 */
#include "racer/qdx/rhm/rhm_anim.h"

#include <algorithm>

#include "platform/core/memory.h"
#include "racer/qdx/qdx_status.h"

namespace {

// local = k1 x factor + k0 x (1 - factor), axis rows renormalised with w 0.
void Blend(Mat4& local, const RhmKey& k0, const RhmKey& k1, float factor) {
  // Interpolating between two axes shortens them: halfway from (1,0,0) to (0,1,0) the length is
  // about 0.71. Normalising restores unit axes, so any scale held in the keys is dropped. The
  // fourth row is only interpolated.
  for (int r = 0; r < 3; ++r) {
    Vec4 v;
    Vu0_Lerp(v, k1.matrix.row[r], k0.matrix.row[r], factor);
    Vu0_Normalize(local.row[r], v);
  }
  Vu0_Lerp(local.row[3], k1.matrix.row[3], k0.matrix.row[3], factor);
}

}  // namespace

// ---- Tracks --------------------------------------------------------------------------------

int32_t RhmTrack_Create(RhmTrack** out, int32_t keyCount, int32_t period, int32_t target) {
  if (out == nullptr) return QDX_ERR_BAD_ARG;
  *out = nullptr;
  if (keyCount < 0) return QDX_ERR_BAD_ARG;
  auto* track = static_cast<RhmTrack*>(ee::Calloc(1, sizeof(RhmTrack)));
  if (track == nullptr) return QDX_ERR_NO_MEMORY;
  if (keyCount > 0) {
    // The keys start zeroed, and the caller fills in their times and matrices.
    track->keys = static_cast<RhmKey*>(ee::Calloc(size_t(keyCount), sizeof(RhmKey)));
    if (track->keys == nullptr) {
      ee::Free(track);
      return QDX_ERR_NO_MEMORY;
    }
  }
  track->count = keyCount;
  track->period = period;
  track->target = target;
  *out = track;
  return QDX_OK;
}

int32_t RhmTrack_FindKey(uint32_t t, const RhmTrack* track) {
  const int32_t n = track->count;
  if (n < 2) return 0;
  const RhmKey* k = track->keys;
  const int32_t last = n - 2;
  // Outside the keys' span the first or last interval answers.
  if (t <= k[0].time) return 0;
  if (t >= k[n - 1].time) return last;
  // With key times 0, 10, 20, 30, 40 and t = 35, the search starts at interval 2, finds 35 past
  // 30, moves one step and returns 3. The clamps to 0 and `last` keep k[i + 1] inside the array.
  int32_t i = std::min(n / 2, last);
  int32_t step = n / 2;
  // Bisection; with increasing key times it ends within about 2 log2(n) + n moves. Keys out of
  // order may keep it from settling, so it is bounded and then falls back to a scan.
  for (int32_t guard = 0; guard < 2 * n + 64; ++guard) {
    if (t < k[i].time) {
      step = std::max(step / 2, 1);
      i = std::max(i - step, 0);
    } else if (t > k[i + 1].time) {
      step = std::max(step / 2, 1);
      i = std::min(i + step, last);
    } else {
      return i;
    }
  }
  for (i = 0; i < last; ++i) {
    if (k[i].time <= t && t <= k[i + 1].time) return i;
  }
  return last;
}

void RhmTrack_Lerp(RhmHrchyNode* node, const RhmKey* keys, int32_t index, float factor) {
  Blend(node->local, keys[index], keys[index + 1], factor);
}

void RhmTrack_Eval(const RhmTrack* track, RhmHrchyNode* node, uint32_t time) {
  if (track->count <= 0 || track->keys == nullptr) return;
  // A period of 60 turns time 130 into 10. Without a positive period the track stays at time 0.
  const uint32_t t = track->period > 0 ? time % uint32_t(track->period) : 0;
  if (track->count < 2) {
    // Blending the only key with itself gives its axes the same normalisation as interpolated
    // ones.
    Blend(node->local, track->keys[0], track->keys[0], 0.0f);
    return;
  }
  const int32_t i = RhmTrack_FindKey(t, track);
  const uint32_t t0 = track->keys[i].time;
  const uint32_t t1 = track->keys[i + 1].time;
  float factor;
  // Ruling out t1 <= t0 here keeps the division below from a zero or wrapped divisor.
  if (t <= t0 || t1 <= t0) {
    factor = 0.0f;  // before the first key, or an empty interval
  } else if (t >= t1) {
    factor = 1.0f;  // after the last key
  } else {
    factor = float(t - t0) / float(t1 - t0);
  }
  RhmTrack_Lerp(node, track->keys, i, factor);
}

// ---- Players -------------------------------------------------------------------------------

int32_t RhmAnim_Create(RhmAnim** out, int32_t channels) {
  if (out == nullptr) return QDX_ERR_BAD_ARG;
  *out = nullptr;
  if (channels < 0) return QDX_ERR_BAD_ARG;
  auto* player = static_cast<RhmAnim*>(ee::Calloc(1, sizeof(RhmAnim)));
  if (player == nullptr) return QDX_ERR_NO_MEMORY;
  if (channels > 0) {
    player->tracks = static_cast<RhmTrack**>(ee::Calloc(size_t(channels), sizeof(RhmTrack*)));
    if (player->tracks == nullptr) {
      ee::Free(player);
      return QDX_ERR_NO_MEMORY;
    }
  }
  player->channels = channels;
  // A negative first key means no range is set, and RhmAnim_Update then uses the frame as the
  // time.
  player->first = -1;
  player->last = -1;
  *out = player;
  return QDX_OK;
}

int32_t RhmAnim_SetTrack(RhmAnim* player, int32_t channel, RhmTrack* track) {
  if (player == nullptr || channel < 0 || channel >= player->channels) return QDX_ERR_BAD_ARG;
  // The player takes the track over and frees it in RhmAnim_Free, unless the player is a clone. A
  // track replaced here is not freed.
  player->tracks[channel] = track;
  return QDX_OK;
}

int32_t RhmAnim_Clone(RhmAnim** out, const RhmAnim* source) {
  if (out == nullptr) return QDX_ERR_BAD_ARG;
  *out = nullptr;
  if (source == nullptr) return QDX_ERR_BAD_ARG;
  RhmAnim* player = nullptr;
  const int32_t status = RhmAnim_Create(&player, source->channels);
  if (status != QDX_OK) return status;
  for (int32_t c = 0; c < source->channels; ++c) player->tracks[c] = source->tracks[c];
  player->first = source->first;
  player->last = source->last;
  player->start = source->start;
  player->length = source->length;
  player->endMode = source->endMode;
  // Tells RhmAnim_Free to release only the clone's own channel array and record.
  player->clone = 1;
  *out = player;
  return QDX_OK;
}

int32_t RhmAnim_SetLoop(RhmAnim* player, int32_t mode) {
  if (player != nullptr) player->endMode = mode;
  return QDX_OK;
}

int32_t RhmAnim_SetRange(RhmAnim* player, int32_t first, int32_t last) {
  if (player == nullptr || player->channels <= 0 || player->tracks[0] == nullptr) return QDX_OK;
  const RhmTrack* track = player->tracks[0];
  // A key index past the end leaves the previous range in force, and the call still returns
  // QDX_OK.
  if (first >= track->count || last >= track->count) return QDX_OK;
  player->first = first;
  player->last = last;
  if (first < 0) {
    player->start = 0;
    player->length = 0;
  } else {
    // A last key below 0 has no time; the range then ends where it starts.
    const uint32_t t0 = track->keys[first].time;
    const uint32_t t1 = last >= 0 ? track->keys[last].time : t0;
    player->start = int32_t(t0);
    // Keys at times 20 and 50 give start 20 and length 30, so frames 0 to 29 play times 20 to 49.
    player->length = int32_t(t1 - t0);
  }
  return QDX_OK;
}

int32_t RhmAnim_Update(RhmAnim* player, RhmHrchy* hierarchy, int32_t frame) {
  if (player == nullptr) return kRhmAnimRunning;
  // Times are 32-bit words: the sums wrap as they would there.
  int64_t time;
  int32_t result;
  if (player->first < 0) {
    time = frame;
    result = kRhmAnimRunning;
  } else if (frame < player->length) {
    time = int64_t(player->start) + frame;
    result = kRhmAnimRunning;
  } else if (player->endMode == kRhmAnimStop) {
    // Holds the last time inside the range, 49 for start 20 and length 30, one short of the last
    // key's own time.
    time = int64_t(player->start) + player->length - 1;
    result = kRhmAnimStopped;
  } else {
    // With start 20 and length 30, frame 65 plays time 20 + 5 = 25. An empty range stays at its
    // start, which also avoids a modulo by zero.
    time = player->length != 0 ? int64_t(player->start) + int64_t(frame) % player->length : player->start;
    result = kRhmAnimWrapped;
  }
  // Without a hierarchy the call still reports whether the frame is running, stopped or wrapped,
  // and poses nothing.
  if (hierarchy == nullptr) return result;
  for (int32_t c = 0; c < player->channels; ++c) {
    const RhmTrack* track = player->tracks[c];
    if (track == nullptr || track->target < 0 || track->target >= hierarchy->count) continue;
    RhmHrchyNode* node = &hierarchy->nodes[track->target];
    node->animated = 1;
    RhmTrack_Eval(track, node, uint32_t(time));
  }
  return result;
}

int32_t RhmAnim_Free(RhmAnim* player) {
  if (player == nullptr) return QDX_OK;
  // A clone skips this because its tracks belong to the player it was copied from.
  if (player->clone == 0) {
    for (int32_t c = 0; c < player->channels; ++c) {
      RhmTrack* track = player->tracks[c];
      if (track == nullptr) continue;
      // A track attached to several channels is freed once.
      for (int32_t d = c + 1; d < player->channels; ++d) {
        if (player->tracks[d] == track) player->tracks[d] = nullptr;
      }
      ee::Free(track->keys);
      ee::Free(track);
    }
  }
  ee::Free(player->tracks);
  ee::Free(player);
  return QDX_OK;
}
