// Written by tools/mkdisc's builtin_models program (do not edit): the stage-clear scene's
// built-in model objects in the render library's object layout, the shadow (a dark disc of
// radius 1 on y 0) and the timer digits 0-9 (seven-segment bars 14 wide and 24 high facing +z).
#pragma once

#include <cstdint>

extern const uint32_t ClearShadowWords[360];
extern const uint32_t TimerDigit0Words[360];
extern const uint32_t TimerDigit1Words[192];
extern const uint32_t TimerDigit2Words[316];
extern const uint32_t TimerDigit3Words[316];
extern const uint32_t TimerDigit4Words[276];
extern const uint32_t TimerDigit5Words[316];
extern const uint32_t TimerDigit6Words[360];
extern const uint32_t TimerDigit7Words[232];
extern const uint32_t TimerDigit8Words[420];
extern const uint32_t TimerDigit9Words[360];
