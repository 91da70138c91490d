// The front end's accessors of the Settings by name, with the current player index the
// per-player ones act on, and the course numbering of the course screens. Every Settings setter
// reads the whole Settings, changes one int and writes them back; byte setters keep the value's
// low 8 bits.
#pragma once

#include <cstdint>

struct LapList;

int32_t myCF_GetFirstPlayer();   // 0
int32_t myCF_GetSecondPlayer();  // 1
void myCF_SetPlayer(int32_t player);
int32_t myCF_GetPlayer();

void myCF_SetPlayMode(uint8_t mode);
uint8_t myCF_GetPlayMode();
void myCF_SetCourse(uint8_t course);
uint8_t myCF_GetCourse();
void myCF_SetLaps(int32_t laps);
int32_t myCF_GetLaps();
void myCF_SetDifficulty(uint8_t difficulty);
// Per player (the current one): car, colour and transmission.
void myCF_SetCar(uint8_t car);
int32_t myCF_GetCar();
void myCF_SetColour(uint8_t colour);
int32_t myCF_GetColour();
void myCF_SetTransmission(uint8_t transmission);
int32_t myCF_GetTransmission();
void myCF_SetTimeLimitOn(int32_t on);
int32_t myCF_GetTimeLimitOn();
void myCF_SetOpponents(int32_t opponents);
void myCF_SetStartPos(int32_t time_and_weather);

// Courses 0-5 are shown in the order 0, 4, 1, 3, 2, 5: a course's place in that order and back
// (-1 outside 0-5), and its class 0-2 (by the course's low byte; 255 outside 0-5).
int32_t myCF_CourseToPosition(int32_t course);
int32_t myCF_PositionToCourse(int32_t position);
int32_t myCF_CourseClass(int32_t course);
// The course cursor in display order, shared by the course screens (0 at program start).
void myCF_SetCoursePos(int32_t position);
int32_t myCF_GetCoursePos();
// An angle in radians wrapped into -pi..pi, in the game's own single-precision steps; and the
// same for three angles.
void myCF_WrapAngle(float* angle);
void myCF_WrapAngles(float* angles);

// The current player's result record (Results, by the player index) and race view entry.
// 2.0 when the current player's car is 0..4, else 0.0: the contact radius of course objects.
float myCF_GetPlayerCarRadius();
uint16_t myCF_GetPlayerCarByte();
uint32_t myCF_GetPlayerCarValue();
uint32_t myCF_GetPlayerSpeed();
uint32_t myCF_GetPlayerLapTimer();  // the current lap in ms
void myCF_GetPlayerLapList(LapList* out);
void myCF_GetPlayerCarPos(float* out);  // four floats
void myCF_GetPlayerCarDir(float* out);  // four floats
int32_t myCF_GetPlayerViewInt();
float myCF_GetPlayerViewFloat();
int32_t myCF_GetViewCarCount();
float myCF_GetViewCourseLength();

// Sound shortcuts of the menus and the in-race layers.
void myCF_PlaySe(int32_t effect);  // a menu sound effect, 0..61
// Every effect off, the music stream stopped, both command queues sent and waited for.
void myCF_StopAllSound();
// The 64-byte music track entry `index` copied to `out` (a path, byte 63 the play-once flag).
void myCF_GetBgmTrack(char* out, int32_t index);
// Plays a track entry at the current music volume, without a fade.
void myCF_PlayBgm(const char* track);
// The in-race layers' layer mode: 0 one player, 1 and 2 the first and second player of two,
// 3 the one-car race.
void myCF_SetLayerMode(int8_t mode);
int8_t myCF_GetLayerMode();
