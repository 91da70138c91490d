/*
 * Decides when a player's car is heard and felt, and keeps the state that stops sounds from
 * repeating every frame. Car_SoundCues is the per-frame driver: it tests the car's state, starts
 * cues through Car_PlayCue, counts down their timers, and then runs the engine pitch, zone reverb
 * and force feedback. Car_ResetSound puts the small state machines into their idle states, so it
 * belongs before the first frame. Muted and non-player cars start no cues.
 */
#include "racer/race/car_sound.h"

#include <cmath>
#include <cstring>

#include "racer/core/input.h"
#include "racer/core/sound.h"
#include "racer/race/car_update.h"

// Indexed by CueSlot, so the order here and the enum must agree. Each row gives the effect and its
// cool-down in frames: slot 19 plays effect 18 and then stays blocked for 40 frames.
const CarCue CarCueTable[kCarCueSlots] = {
    {3, 0},  {5, 0},  {33, 0}, {34, 0},  {36, 40}, {37, 40}, {38, 30}, {17, 0},  {7, 0},
    {8, 0},  {9, 0},  {10, 0}, {28, 0},  {11, 0},  {12, 0},  {13, 0},  {15, 0},  {14, 0},
    {16, 0}, {18, 40}, {29, 0}, {30, 0}, {6, 0},   {35, 0},  {39, 128}, {16, 18}, {38, 42},
};

namespace {

constexpr float kCueGearBand = 0.07f;
constexpr float kRoughSpeed = 0.2f;
constexpr float kContactSpeed = 0.07177033f;
constexpr float kPassByNear = 225.0f;
constexpr float kPassBySide = 0.7f;
constexpr int32_t kPitchStep = 32;

enum CueSlot : int32_t {
  kCueGearEnd = 0,
  kCueGearStage2 = 4,
  kCueGearStage1 = 5,
  kCueGearLimit = 6,
  kCueDownshift = 9,
  kCueContact = 13,
  kCueObject = 15,
  kCueTopSpeed = 19,
  kCuePassEven = 22,
  kCuePassOdd = 23,
  kCueZone = 24,
  kCueRough = 25,
  kCueSqueal = 26,
};

bool Sounding(const CarRecord* car) { return car->kind == kCarPlayer && !car->mute; }

bool RoughGround(int32_t kind) { return kind == 2 || kind == 3; }

bool AnyObjectContact(const CarRecord* car) {
  for (int32_t c : car->objectContact) {
    // Zero is the value that counts as a contact here.
    if (c == 0) return true;
  }
  return false;
}

bool AnyRoughWheel(const CarRecord* car) {
  for (int32_t k : car->groundKind) {
    if (RoughGround(k)) return true;
  }
  return false;
}

void SendZone(uint32_t code, int16_t depth) {
  voicesrv::SndDrvReverbParam p{};
  p.mode = code;
  p.depth_left = depth;
  p.depth_right = depth;
  Sound_StreamControl(kSoundRequestNone, 1, &p);
}

// The gear-limit cue: entered at the limit of first gear, then one stage a frame once the speed
// leaves the band.
void GearLimitCue(CarRecord* car) {
  const float top = car->handling.gearTop[car->gear & 7];
  if (top - kCueGearBand <= car->speed && car->speed <= top) {
    // The state moves to 0 even when the cue is still cooling down, so the later stages follow
    // whether or not this one sounded.
    if (car->gear == 1 && car->gearCue == -1) {
      car->gearCue = 0;
      if (Car_CueFree(car, kCueGearLimit)) Car_PlayCue(car, kCueGearLimit, true);
    }
    // Inside the band a sequence already under way is held, and it resumes once the speed leaves
    // the band again.
    return;
  }
  switch (car->gearCue) {
    case 0:
      car->gearCue = 1;
      Car_PlayCue(car, kCueGearStage1, true);
      break;
    case 1:
      car->gearCue = 2;
      Car_PlayCue(car, kCueGearStage2, false);
      break;
    case 2:
      car->gearCue = -1;
      Car_PlayCue(car, kCueGearEnd, false);
      break;
    default:
      break;
  }
}

void ForceFeedback(CarRecord* car) {
  InputState in{};
  Input_GetState(car->player, &in);
  // The direction is opposite in sign to the steering: steer -0.2 gives 1, and exactly zero gives
  // 0.
  const int u = car->steer < 0 ? 1 : car->steer > 0 ? -1 : 0;
  const bool contact = AnyObjectContact(car) && car->speed > kContactSpeed;
  const bool rough = AnyRoughWheel(car) && car->speed >= kRoughSpeed;
  if (in.source != kInputSourceWheel) {
    if (contact) {
      Input_Vibrate(car->player, kInputVibCurrent, 1, 20, u);
    } else if (rough) {
      Input_Vibrate(car->player, kInputVibCurrent, 0, 15, u);
    }
    return;
  }
  if (car->controlState != kCarRacing) return;
  if (car->steer > 0.3f || (car->steer < -0.3f && car->speed >= 0.14f)) {
    Input_Vibrate(car->player, kInputVibWheel, 3, 64, int(10 * car->steer));
  }
  // This can follow the steering force in the same frame, and contact takes precedence over rough
  // ground.
  if (contact) {
    Input_Vibrate(car->player, kInputVibWheel, 1, 32, u);
  } else if (rough) {
    Input_Vibrate(car->player, kInputVibWheel, 0, 32, 0);
  }
}

}  // namespace

// The timer is not checked here, so callers that must respect a cool-down ask Car_CueFree first.
// Without coolDown a timer still running is cleared, which frees the slot at once.
void Car_PlayCue(CarRecord* car, int32_t slot, bool coolDown) {
  if (slot < 0 || slot >= kCarCueSlots || !Sounding(car)) return;
  car->cueTimers[slot] = coolDown ? CarCueTable[slot].reload : 0;
  Sound_PlaySe(CarCueTable[slot].effect);
}

bool Car_CueFree(const CarRecord* car, int32_t slot) {
  return slot >= 0 && slot < kCarCueSlots && car->cueTimers[slot] == 0;
}

void Car_StartEngineSound(CarRecord* car) {
  if (car->kind != kCarPlayer) return;
  uint32_t words[4];
  // The first 16 bytes are cleared through a copy, which avoids reading the record through a
  // pointer of another type. The row is filled in afterwards and the loop is started last, once
  // its id is final.
  std::memcpy(words, &car->engineVoice, sizeof(words));
  for (uint32_t& w : words) Sound_ClearWord(&w);
  std::memcpy(&car->engineVoice, words, sizeof(words));
  Sound_GetSeRecord(&car->engineVoice.row, kCarEngineEffect);
  // The tag keeps the loops of players 0 and 1 apart by giving them different effect ids.
  const uint32_t tag = car->player == 0 ? 0 : car->player == 1 ? 0x20000000u : 0xffffffffu;
  car->engineVoice.row.effect_id += tag;
  Sound_StartLoop(&car->engineVoice);
}

void Car_StopEngineSound(CarRecord* car) {
  if (car->kind != kCarPlayer) return;
  Sound_StopLoop(&car->engineVoice);
  SendZone(kCarZoneLight, 0);
}

void Car_SetSoundMute(CarRecord* car, int32_t on) { car->mute = car->kind != kCarPlayer || on != 0; }

void Car_ResetSound(CarRecord* car) {
  car->engineVoice = SeLoopRecord{};
  car->enginePitch = 0;
  car->zoneEffectState = 0;
  // Idle is -1 rather than 0, because 0 already means that the first-gear limit was reached.
  car->gearCue = -1;
  Car_ClearSoundFlags(car);
  std::memset(car->passByFlags, 0, sizeof(car->passByFlags));
  car->mute = car->kind != kCarPlayer;
}

void Car_ClearSoundFlags(CarRecord* car) { std::memset(car->cueTimers, 0, sizeof(car->cueTimers)); }

void Car_EnginePitchUpdate(CarRecord* car) {
  // Pitch is zero up to 3000 and rises by 1 for every 10 of engine speed: 8000 gives 500, subject
  // to the clamp below.
  int32_t p = int32_t((car->engineSpeed - 2000.0f) / 10.0f - 100.0f);
  p = p < 0 ? 0 : p > kCarPitchMax ? kCarPitchMax : p;
  // The comparison is with the last pitch sent, so slow changes add up until they reach 32. After
  // 500, a value of 531 is dropped and 532 is sent.
  if (std::abs(p - car->enginePitch) < kPitchStep) return;
  car->enginePitch = p;
  Sound_EnginePitch(&car->engineVoice, kCarPitchTime, p, 0);
}

// Entering a zone steps the state 0, 1, 3 and leaving it 3, 2, 0; states 1 and 2 only wait for the
// server to be free again. The dark zone wins if both flags are set, and moving between zones
// without leaving sends nothing, since state 3 watches only for the exit.
void Car_ZoneEffect(CarRecord* car) {
  // The stream server takes one control change at a time; while it is still busy with the last
  // one the step waits for a later frame.
  if (Sound_StreamBusy() != 0) return;
  const bool inZone = car->lightZone || car->darkZone;
  const uint32_t code = car->darkZone ? kCarZoneDark : car->lightZone ? kCarZoneLight : kCarZoneNormal;
  switch (car->zoneEffectState) {
    case 0:
      if (inZone) {
        SendZone(code, kCarZoneDepth);
        car->zoneEffectState = 1;
      }
      break;
    case 1:
      car->zoneEffectState = 3;
      break;
    case 2:
      car->zoneEffectState = 0;
      break;
    case 3:
      if (!inZone) {
        SendZone(code, 0);
        car->zoneEffectState = 2;
      }
      break;
    default:
      break;
  }
}

// Each pass sounds once: the flag is set when the other car is more than 0.7 to the side, and it
// re-arms only when that car comes back within 0.7 while near. The limit of 225 is a squared
// distance, so near means closer than 15.
void Car_PassBySound(CarRecord* car, int32_t other, float lateral, float squaredDistance) {
  if (other < 0 || other >= kCarMax || !(squaredDistance < kPassByNear)) return;
  if (std::fabs(lateral) <= kPassBySide) {
    car->passByFlags[other] = 0;
    return;
  }
  if (car->passByFlags[other]) return;
  // Set before the mute test, so a pass that began while muted is not played late after unmuting.
  car->passByFlags[other] = 1;
  const int32_t cue = (other & 1) ? kCuePassOdd : kCuePassEven;
  if (!Sounding(car)) return;
  Car_PlayCue(car, cue, false);
  Sound_PanSeTimed(CarCueTable[cue].effect, 100, lateral < 0 ? 16 : 112, 0);
}

void Car_SoundCues(CarRecord* car) {
  // An early return also freezes the cue timers and skips pitch, reverb and vibration for the
  // frame.
  if (car->kind != kCarPlayer || car->autopilot || Car_RaceStatus(car) == 2 || car->replayMode == 2) return;
  const CarHandling& h = car->handling;
  const int32_t g = car->gear & 7;
  if (car->gear < car->previousGear && (car->gearMode == 1 || car->speed >= h.gearTop[g])) {
    Car_PlayCue(car, kCueDownshift, false);
  }
  const int32_t m = car->material;
  if ((m == 0 || m == 1 || m == 4) && Vu0_Dot(car->matrix.row[2], car->travel) < 0.98f &&
      Car_CueFree(car, kCueSqueal)) {
    Car_PlayCue(car, kCueSqueal, true);
  }
  if (car->speed >= 1.2f && car->speed < 1.215f && Car_CueFree(car, kCueTopSpeed)) Car_PlayCue(car, kCueTopSpeed, true);
  if (car->cueZone && Car_CueFree(car, kCueZone)) Car_PlayCue(car, kCueZone, true);
  if ((RoughGround(car->groundKind[2]) || RoughGround(car->groundKind[3])) && car->speed >= kRoughSpeed &&
      Car_CueFree(car, kCueRough)) {
    Car_PlayCue(car, kCueRough, true);
  }
  // Sounds only when bit 0 is set and bit 1 is clear: a history of 1 plays, while 3 stays silent.
  if ((car->contactHistory & 1) && !(car->contactHistory & 2)) Car_PlayCue(car, kCueContact, false);
  GearLimitCue(car);
  // Any difference counts, so the end of a contact sounds as well as its start.
  if (car->objectContact[0] != car->previousObjectContact[0] ||
      car->objectContact[1] != car->previousObjectContact[1]) {
    Car_PlayCue(car, kCueObject, false);
  }
  // Timers run down after the cue tests, so a cue given 18 in this call can play again 18 calls
  // later.
  for (int16_t& t : car->cueTimers) {
    if (t > 0) --t;
  }
  if (++car->cueFrameCounter >= kPitchStep) {
    Car_EnginePitchUpdate(car);
    car->cueFrameCounter = 0;
  }
  Car_ZoneEffect(car);
  ForceFeedback(car);
}
