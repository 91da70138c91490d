// Replay: a player car records one frame of its controls, speed, position and rotation per frame
// while it races; the replay plays them back on the same car.
#pragma once

#include <cstdint>

#include "racer/race/car.h"

struct ReplayFrame {
  uint8_t gear;  // 1..7
  float throttle;
  float brake;
  float steer;
  float speed;
  Vec4 position;  // the matrix position row
  Quat rotation;  // unit quaternion of the rotation rows
};
static_assert(sizeof(ReplayFrame) == 64);

constexpr uint32_t kCarReplayBytes = uint32_t(kCarReplayCapacity) * sizeof(ReplayFrame);

// Replay present, recording, an empty cleared buffer of 14,400 frames. When the buffer cannot be
// had the car records nothing (replay present stays 0).
void Car_AllocReplay(CarRecord* car);
// Restart: recording again from an empty buffer (with a buffer), or everything off.
void Car_ClearReplay(CarRecord* car);
// Frees the buffer; replay present 0.
void Car_FreeReplay(CarRecord* car);
// Appends this frame while recording; a full buffer stops the recording keeping 14,399 frames.
void Car_RecordReplay(CarRecord* car);
// Playback on a player car: the director restarts with `directorValue` (the course) as its zone
// row, trackside first; the car is muted; its camera holds and knows the car model; vibration off.
void Car_StartReplay(CarRecord* car, int32_t directorValue);
// One frame of playback: on the grid everything at rest; while racing the next frame's controls,
// speed, rotation and position.
void Car_PlayReplay(CarRecord* car);
// 1 from 20 frames before the end of the recording.
int32_t Car_ReplayNearEnd(const CarRecord* car);

// The unit quaternion of the rotation rows of `m`, and the rows (w = 0) of a quaternion.
Quat Replay_QuatFromRows(const Mat4& m);
void Replay_RowsFromQuat(Mat4& m, const Quat& q);
