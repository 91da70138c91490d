// The racer front end's packs of the sample disc, under ZEPT\DATA\SYUHEN:
//   - "CF_A.PAC" (menus): the menus' texture set, the 22 menu textures (the card window's three
//     among them) and the 18 menu models (the six course models, the five cars of the car select
//     with their reflection shells, the steering wheel and the pedal);
//   - "CFRACE_A.PAC" (race side): the texture sets of the title and the in-race layers, the
//     maker's logo model "orin.bin", the four message models (goal, over, next, time) and the
//     six course maps "Cmap00.tm2" to "Cmap05.tm2";
// and beside them the 3D parts' models and textures as loose files, for loads that find no
// pack set in memory.
//
// The pictures are placeholder art painted where the front end's tables cut them: every
// rectangle that a layout sprite row (racer/frontend/myCF_LayoutData.cpp) or a front sprite row
// (myCF_SpriteData.cpp) takes from a texture slot is painted into the texture that slot holds in
// the texture sets that use it; digit and letter rows hold their glyph, the title's rows their
// caption, any other row a framed panel. The course maps trace each course's centre line at the
// course map's own scale and origin, so a car's map dot lies on the road.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// Palette colours of the front-end pictures (RGBA words, red in the low byte).
constexpr uint32_t kFrontClear = 0x00000000u;
constexpr uint32_t kFrontPanel = 0x60402010u;
constexpr uint32_t kFrontBorder = 0x80707060u;
constexpr uint32_t kFrontText = 0x80808080u;
constexpr uint32_t kFrontRoad = 0x80787878u;

struct FrontFile {
  std::string name;  // the file name within the pack (or the SYUHEN directory)
  std::vector<uint8_t> data;
};

// One texture of the front end by its file name (any letter case), painted; empty for a name
// the front end does not use.
std::vector<uint8_t> FrontTexture(const std::string& name);
// The course map of course 0..5, and the texel of it under world place (x, z) as the race's map
// draws it.
std::vector<uint8_t> FrontCourseMap(int32_t course);
std::pair<float, float> CourseMapTexel(int32_t course, float x, float z);
// The entries of the two packs.
std::vector<FrontFile> FrontMenuPackFiles();
std::vector<FrontFile> FrontRacePackFiles();
// Adds both packs and the loose 3D parts' files.
void AddRacerFrontEnd(DiscTree* tree);

}  // namespace mkdisc
