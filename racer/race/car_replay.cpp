/*
 * Stores a car's controls, speed and pose frame by frame in a heap buffer and later drives the
 * same car from it. replayMode selects the activity: 1 records, 2 plays back and 0 does neither.
 * Car_AllocReplay has to succeed before anything is recorded; replayCount then bounds the valid
 * frames and replayPosition walks through them. Rotation is kept as a quaternion and turned back
 * into matrix rows on playback.
 */
#include "racer/race/car_replay.h"

#include <cmath>
#include <cstring>

#include "platform/core/memory.h"
#include "racer/core/input.h"
#include "racer/race/camera.h"

namespace {

constexpr int32_t kNearEndFrames = 20;

bool Recording(const CarRecord* car) {
  return car->replayPresent && car->replayMode == 1 && car->replayBuffer != nullptr;
}

void ClearBuffer(CarRecord* car) {
  if (car->replayBuffer != nullptr) std::memset(static_cast<void*>(car->replayBuffer), 0, kCarReplayBytes);
}

void StartRecording(CarRecord* car) {
  car->replayMode = 1;
  car->replayCapacity = kCarReplayCapacity;
  car->replayCount = 0;
  car->replayPosition = 0;
  ClearBuffer(car);
}

// The buffer pointer and replayPresent are left alone; callers settle those themselves.
void StopAll(CarRecord* car) { car->replayMode = car->replayCapacity = car->replayCount = car->replayPosition = 0; }

}  // namespace

Quat Replay_QuatFromRows(const Mat4& m) {
  const auto e = [&m](int32_t r, int32_t c) { return (&m.row[r].x)[c]; };
  float q[4];
  const float t = e(0, 0) + e(1, 1) + e(2, 2);
  // True when the trace is not negative, which keeps root near 1 or above and the division well
  // conditioned. The identity has trace 3, so root is 2, w is 1 and the rest are 0.
  if (1 + t >= 1) {
    const float root = std::sqrt(1 + t);
    const float s = 0.5f / root;
    q[3] = 0.5f * root;
    q[0] = s * (e(1, 2) - e(2, 1));
    q[1] = s * (e(2, 0) - e(0, 2));
    q[2] = s * (e(0, 1) - e(1, 0));
  } else {
    // With a negative trace w may be near zero, so the largest diagonal element picks the
    // component to solve first. A half turn about x has diagonal 1, -1, -1: i is 0, root is 2 and
    // q[0] is 1.
    int32_t i = e(0, 0) <= e(1, 1) ? 1 : 0;
    if (e(2, 2) > e(i, i)) i = 2;
    const int32_t j = (i + 1) % 3, k = (j + 1) % 3;
    const float root = std::sqrt(e(i, i) - e(j, j) - e(k, k) + 1);
    const float s = 0.5f / root;
    q[i] = 0.5f * root;
    q[j] = s * (e(i, j) + e(j, i));
    q[k] = s * (e(i, k) + e(k, i));
    q[3] = s * (e(j, k) - e(k, j));
  }
  // Replay_RowsFromQuat assumes unit length, so rounding errors in the matrix are divided out
  // here.
  const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  return Quat{q[0] / length, q[1] / length, q[2] / length, q[3] / length};
}

// Row 3 is untouched, so the position survives. The signs pair with Replay_QuatFromRows, where
// e(1, 2) - e(2, 1) yields 4wx; change both together.
void Replay_RowsFromQuat(Mat4& m, const Quat& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  m.row[0] = Vec4{1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y, 0};
  m.row[1] = Vec4{2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x, 0};
  m.row[2] = Vec4{2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y, 0};
}

// The old pointer is overwritten, so a buffer already held must be released with Car_FreeReplay
// first.
void Car_AllocReplay(CarRecord* car) {
  car->replayBuffer = static_cast<ReplayFrame*>(ee::Malloc(kCarReplayBytes));
  if (car->replayBuffer == nullptr) {
    car->replayPresent = 0;
    StopAll(car);
    return;
  }
  car->replayPresent = 1;
  StartRecording(car);
}

void Car_ClearReplay(CarRecord* car) {
  if (car->replayPresent && car->replayBuffer != nullptr) {
    StartRecording(car);
  } else {
    StopAll(car);
    car->replayBuffer = nullptr;
  }
}

void Car_FreeReplay(CarRecord* car) {
  if (car->replayPresent) {
    ee::Free(car->replayBuffer);
    car->replayBuffer = nullptr;
    StopAll(car);
  }
  car->replayPresent = 0;
}

void Car_RecordReplay(CarRecord* car) {
  if (!Recording(car)) return;
  // The index stays in range because filling the buffer ends mode 1, and recording restarts only
  // with the count at zero.
  ReplayFrame& f = car->replayBuffer[car->replayCount];
  f.gear = car->gear;
  f.throttle = car->throttle;
  f.brake = car->brake;
  f.steer = car->steer;
  f.speed = car->speed;
  f.position = Car_Position(car);
  f.rotation = Replay_QuatFromRows(car->matrix);
  if (++car->replayCount >= car->replayCapacity) {
    car->replayCount = car->replayCapacity - 1;
    car->replayMode = 0;
  }
}

void Car_StartReplay(CarRecord* car, int32_t directorValue) {
  if (car->kind != kCarPlayer) return;
  car->replayMode = 2;
  car->replayPosition = 0;
  car->pathLines[kCarLineReplayCamera].point = 0;
  car->replayDirector = ReplayDirector{};
  car->replayDirector.zoneRow = directorValue;
  car->replayDirector.spotEnd = 1;
  car->replayDirector.mode = 0;
  car->mute = 1;
  Camera_SetKind(car->camera, 1);
  Camera_SetModel(car->camera, car->model);
  Input_StopAllVibration();
}

void Car_PlayReplay(CarRecord* car) {
  if (!car->replayPresent || car->replayMode != 2 || car->replayBuffer == nullptr) return;
  // Waiting on the grid does not advance replayPosition, so playback begins with the race.
  if (car->controlState == kCarOnGrid) {
    car->gearChanged = 0;
    car->gear = car->previousGear = 1;
    car->throttle = car->brake = car->steer = car->speed = 0;
    return;
  }
  if (car->controlState != kCarRacing || car->replayCount <= 0) return;
  if (car->replayPosition < car->replayCount) {
    // The position advances before the read. With three frames recorded, successive calls apply
    // frames 1, 2 and 2 again, the last one also ending playback.
    if (++car->replayPosition >= car->replayCount) {
      car->replayPosition = car->replayCount - 1;
      car->replayMode = 0;
    }
  }
  const ReplayFrame& f = car->replayBuffer[car->replayPosition];
  // Compared before gear is overwritten; afterwards the change could no longer be seen.
  car->gearChanged = f.gear != car->gear ? 1 : 0;
  car->previousGear = car->gear;
  car->gear = f.gear;
  car->throttle = f.throttle;
  car->brake = f.brake;
  car->steer = f.steer;
  car->speed = f.speed;
  Replay_RowsFromQuat(car->matrix, f.rotation);
  Car_Position(car) = f.position;
}

int32_t Car_ReplayNearEnd(const CarRecord* car) {
  // A recording of 20 frames or fewer reports 1 from its first frame; one of 100 does so from
  // position 80.
  return car->replayPosition >= car->replayCount - kNearEndFrames ? 1 : 0;
}
