// The racer's sample cars under ZEPT\DATA\CAR and the car effects under ZEPT\DATA\EFFECT.
//
// Five generated car models, each with a silhouette of its own (0 a long low car with a rear
// wing, 1 a tall boxy car, 2 a wedge, 3 a short wide coupe with a roof scoop, 4 a narrow car with
// twin tail fins), in three packs per model: "CAR%02d.PAC" (player car of a one-screen race:
// body, cockpit, overlays, brake lights, shadow, steering wheel with hands, needle, four
// wheels), "CARE%02d.PAC" (the two far models of computer cars) and "DIVCAR%02d.PAC" (the
// split screen's player cars with three far models). Each pack carries the nine livery
// textures of its model group (paint, glass, a stripe and dark trim in 8 x 8 blocks).
// "EFFECT.PAC" holds the effect flip-books, one part per frame.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"
#include "tools/mkdisc/racer_courses.h"

namespace mkdisc {

// Livery paint colours (r, g, b), liveries 0..8.
extern const uint8_t kCarLiveryPaint[9][3];
// Frames of each effect kind's flip-book, kinds 0..8.
extern const int32_t kCarEffectFrames[9];

// The body model of car `model` (0..4) and its livery texture (livery 0..8), as the car packs
// hold them; the car select screen shows the same.
std::vector<uint8_t> RacerCarBody(int32_t model);
std::vector<uint8_t> RacerCarLivery(int32_t model, int32_t livery);

// Every car pack and the effect pack (paths as on the disc).
std::vector<CourseFile> RacerCarFiles();
void AddRacerCars(DiscTree* tree);

}  // namespace mkdisc
