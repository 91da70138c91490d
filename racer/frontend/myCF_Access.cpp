/*
 * Wraps the settings, the results and the race view in plain getters and setters for the front
 * end. A settings call works on a fresh local copy, so nothing is cached between calls. Car,
 * colour, transmission, result and view readers act on the current player, so myCF_SetPlayer has
 * to come first; it stores any number unchecked. The current player, the course cursor and the
 * layer mode are kept here and go back to 0 on a machine reset. The remaining functions convert
 * course numbers, wrap angles and pass on sound requests.
 */
#include "racer/frontend/myCF_Access.h"

#include <cmath>
#include <cstring>

#include "platform/core/machine.h"
#include "racer/core/settings.h"
#include "racer/core/sound.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/sound_se.h"

namespace {

constexpr int32_t kCourses = 6;
// Indexed by position, giving the course: position 1 shows course 4. kCourseClass below is indexed
// by the course itself, so convert a cursor position before looking up its class.
constexpr int32_t kDisplayOrder[kCourses] = {0, 4, 1, 3, 2, 5};
constexpr int32_t kCourseClass[kCourses] = {0, 1, 2, 1, 0, 2};

int32_t current_player = 0;
int32_t course_position = 0;

// The int exists only so that the hook is registered during static initialisation.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  current_player = 0;
  course_position = 0;
});

int32_t GetInt(int index) {
  Settings s;
  Settings_Get(&s);
  return s.ints[index];
}

void SetInt(int index, int32_t value) {
  Settings s;
  Settings_Get(&s);
  s.ints[index] = value;
  Settings_Put(&s);
}

// The current player's int of three: car, colour or transmission.
int PlayerInt(int player0_index) {
  // One distance serves car, colour and transmission, so the second player's three ints must lie
  // equally far behind the first player's. A player number other than 0 selects the second set.
  return current_player == 0 ? player0_index : player0_index + (kSetCar1 - kSetCar0);
}

ResultRecord PlayerResult() {
  ResultRecord r{};
  Results_Get(current_player, &r);
  return r;
}

RaceViewCar PlayerView() {
  RaceView v{};
  RaceView_Get(&v);
  // An index outside the view's cars gives a zeroed entry instead of reading past the array.
  return current_player >= 0 && current_player < kResultRecords ? v.cars[current_player]
                                                                 : RaceViewCar{};
}

RaceView View() {
  RaceView v{};
  RaceView_Get(&v);
  return v;
}

}  // namespace

int32_t myCF_GetFirstPlayer() { return 0; }
int32_t myCF_GetSecondPlayer() { return 1; }
void myCF_SetPlayer(int32_t player) { current_player = player; }
int32_t myCF_GetPlayer() { return current_player; }

void myCF_SetPlayMode(uint8_t mode) { SetInt(kSetPlayMode, mode); }
uint8_t myCF_GetPlayMode() { return uint8_t(GetInt(kSetPlayMode)); }
void myCF_SetCourse(uint8_t course) { SetInt(kSetCourse, course); }
uint8_t myCF_GetCourse() { return uint8_t(GetInt(kSetCourse)); }
void myCF_SetLaps(int32_t laps) { SetInt(kSetLaps, laps); }
int32_t myCF_GetLaps() { return GetInt(kSetLaps); }
void myCF_SetDifficulty(uint8_t difficulty) { SetInt(kSetDifficulty, difficulty); }
void myCF_SetCar(uint8_t car) { SetInt(PlayerInt(kSetCar0), car); }
int32_t myCF_GetCar() { return GetInt(PlayerInt(kSetCar0)); }
void myCF_SetColour(uint8_t colour) { SetInt(PlayerInt(kSetColour0), colour); }
int32_t myCF_GetColour() { return GetInt(PlayerInt(kSetColour0)); }
void myCF_SetTransmission(uint8_t transmission) { SetInt(PlayerInt(kSetTransmission0), transmission); }
int32_t myCF_GetTransmission() { return GetInt(PlayerInt(kSetTransmission0)); }
void myCF_SetTimeLimitOn(int32_t on) { SetInt(kSetTimeLimitOn, on); }
int32_t myCF_GetTimeLimitOn() { return GetInt(kSetTimeLimitOn); }
void myCF_SetOpponents(int32_t opponents) { SetInt(kSetOpponents, opponents); }
void myCF_SetStartPos(int32_t time_and_weather) { SetInt(kSetStartPos, time_and_weather); }

int32_t myCF_PositionToCourse(int32_t position) {
  return position >= 0 && position < kCourses ? kDisplayOrder[position] : -1;
}

int32_t myCF_CourseToPosition(int32_t course) {
  for (int32_t p = 0; p < kCourses; ++p)
    if (kDisplayOrder[p] == course) return p;
  return -1;
}

int32_t myCF_CourseClass(int32_t course) {
  // Only the low byte counts: 256 is treated as course 0, and -1 becomes 255, which is out of
  // range and returns 255.
  const int32_t c = course & 0xFF;
  return c < kCourses ? kCourseClass[c] : 255;
}

void myCF_SetCoursePos(int32_t position) { course_position = position; }
int32_t myCF_GetCoursePos() { return course_position; }

// Works in whole ten-millionths of a radian. The remainder keeps the sign of the angle and is less
// than a full turn, so one correction either way is enough: 4.0 stays 4.0 after the remainder, is
// above pi and becomes about -2.283.
void myCF_WrapAngle(float* angle) {
  if (angle == nullptr) return;
  float a = *angle * 10000000.0f;
  // Not-finite or huge angles have no whole part to keep: they wrap to 0.
  const int64_t n = std::isfinite(a) && std::fabs(a) < 9.0e18f ? int64_t(a) : 0;
  a = float(n % 62831852) / 10000000.0f;
  if (a > 3.1415925f) a -= 6.283185f;
  if (a < -3.1415925f) a += 6.283185f;
  *angle = a;
}

void myCF_WrapAngles(float* angles) {
  if (angles == nullptr) return;
  for (int i = 0; i < 3; ++i) myCF_WrapAngle(&angles[i]);
}

float myCF_GetPlayerCarRadius() {
  const int32_t car = myCF_GetCar();
  return car >= 0 && car <= 4 ? 2.0f : 0.0f;
}
uint16_t myCF_GetPlayerCarByte() { return uint16_t(PlayerResult().car_byte); }
uint32_t myCF_GetPlayerCarValue() { return PlayerResult().car_value; }
uint32_t myCF_GetPlayerSpeed() { return PlayerResult().speed; }
uint32_t myCF_GetPlayerLapTimer() { return PlayerResult().lap_time; }
void myCF_GetPlayerLapList(LapList* out) {
  if (out) *out = PlayerResult().lap_list;
}
void myCF_GetPlayerCarPos(float* out) {
  // The view is a temporary that lives until the end of this statement, so its array must be
  // copied here and no pointer to it kept.
  if (out) std::memcpy(out, PlayerView().position, sizeof(RaceViewCar::position));
}
void myCF_GetPlayerCarDir(float* out) {
  if (out) std::memcpy(out, PlayerView().vector, sizeof(RaceViewCar::vector));
}
int32_t myCF_GetPlayerViewInt() { return PlayerView().value; }
float myCF_GetPlayerViewFloat() { return PlayerView().fvalue; }
int32_t myCF_GetViewCarCount() { return View().car_count; }
float myCF_GetViewCourseLength() { return View().course_length; }

// ---- Sound shortcuts --------------------------------------------------------------------------

void myCF_PlaySe(int32_t effect) { Sound_PlaySe(effect); }

void myCF_StopAllSound() {
  Sound_StopAllSe(kSoundRequestNone);
  Bgm_Stop();
  Sound_Flush(2);
}

void myCF_GetBgmTrack(char* out, int32_t index) {
  // No null or range test is made here: out needs room for kBgmTrackBytes.
  std::memcpy(out, Bgm_GetTrack(index), kBgmTrackBytes);
}

void myCF_PlayBgm(const char* track) {
  // The last byte of the entry is passed separately as the first argument; the cast keeps values
  // above 127 from turning negative.
  Bgm_Play(uint8_t(track[kBgmTrackBytes - 1]), Sound_GetBgmVolume(), 0, 0, 0, track);
}
namespace {
int8_t layer_mode = 0;
[[maybe_unused]] const int g_layer_reset_hook = platform::AddResetHook([] { layer_mode = 0; });
}  // namespace

void myCF_SetLayerMode(int8_t mode) { layer_mode = mode; }
int8_t myCF_GetLayerMode() { return layer_mode; }
