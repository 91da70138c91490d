/*
 * Draws the race's 2D car displays. With one player, myCF_2DCar_Init loads the textures,
 * myCF_2DCar_Update copies the cars' state into CourseMap, and myCF_2DCar_Draw draws a turning
 * course map and the engine needle from that copy. With two players, a track strip is used: create
 * the markers, set each one, then update and draw. The access getters read the player chosen by
 * myCF_SetPlayer, so the update functions and myCF_2DCar_DrawTrack leave a different player
 * selected than before.
 */
#include "racer/frontend/myCF_2DCar.h"

#include <cmath>

#include "platform/core/machine.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Sprite.h"
#include "racer/qdx/rhm/rhm_pkt.h"
#include "racer/qdx/rhm/rhm_texmgr.h"

const std::array<CourseMapCourse, kCourseMapCourses> CourseMapCourses = {{
    {"Cmap00.TM2", 0, 0, 256, 512, 0.546f, 2.07f, 2.07f, 48.0f, 385.0f},
    {"Cmap01.TM2", 0, 0, 256, 512, 0.6f, 2.22f, 2.22f, 45.0f, 252.0f},
    {"Cmap02.TM2", 0, 0, 512, 512, 0.486f, 2.19f, 2.19f, 16.0f, 296.0f},
    {"Cmap03.TM2", 0, 0, 256, 512, 0.546f, 1.74f, 1.74f, 8.0f, 241.0f},
    {"Cmap04.TM2", 0, 0, 256, 512, 0.546f, 1.94f, 1.94f, 10.0f, 283.0f},
    {"Cmap05.TM2", 0, 0, 512, 512, 0.446f, 1.795f, 1.84f, 53.0f, 221.0f},
}};

// Rows 0 to 7 are picked by livery; row 8 serves every value outside that range.
const std::array<std::array<uint8_t, 4>, 9> CourseMapColours = {{
    {150, 1, 2, 128},
    {12, 31, 165, 128},
    {168, 171, 31, 128},
    {60, 150, 16, 128},
    {65, 65, 65, 128},
    {179, 68, 142, 128},
    {88, 141, 170, 128},
    {208, 106, 0, 128},
    {65, 38, 90, 128},
}};

CourseMapState CourseMap;

namespace {

constexpr const char* kTag = "myCF_2DCar";
constexpr const char* kTextureDir = "cdrom0:\\ZEPT\\DATA\\SYUHEN\\";
constexpr const char* kSheetName = "race.TM2";
constexpr float kPi = 3.1415925f;
constexpr float kPlayerDotDx = -0.83f, kPlayerDotDy = -1.23f;
constexpr float kSmallDotScale = 0.8f, kPlayerDotScale = 1.3f;

TrackMarker* markers = nullptr;
int32_t marker_count = 0;

// The old pointers are dropped without being freed, so nothing from before the reset is touched.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  CourseMap = CourseMapState{};
  markers = nullptr;
  marker_count = 0;
});

// Converts to 16.16 fixed point, cutting toward zero: 1.5 becomes 98304. The value must lie within
// about -32768 to 32768, or the result does not fit the integer.
int32_t ToFix(float v) { return int32_t(v * 65536.0f); }

RhmTexRect SpriteTexels(int32_t sprite) {
  return {Layout_GetSprite(sprite, 1), Layout_GetSprite(sprite, 2), Layout_GetSprite(sprite, 3),
          Layout_GetSprite(sprite, 4)};
}

// A course outside the table falls back to row 0, so the drawing code has a valid row to read.
const CourseMapCourse& CourseRow() {
  const int32_t c = CourseMap.course >= 0 && CourseMap.course < kCourseMapCourses ? CourseMap.course : 0;
  return CourseMapCourses[size_t(c)];
}

void RotSprite(RhmPktList* list, float x, float y, float pivot_x, float pivot_y,
               const uint8_t* colour, const RhmTexRect& texels, float angle, float scale) {
  RhmPkt_AddRotSprite(list, {ToFix(x), ToFix(y)}, {ToFix(pivot_x), ToFix(pivot_y)}, colour,
                      &texels, angle, scale);
}

}  // namespace

// ---- One-player layer ---------------------------------------------------------------------

int32_t myCF_2DCar_Init() {
  for (CourseMapCar& car : CourseMap.cars) car = CourseMapCar{0, 0, 0, 0, {128, 128, 128, 128}, 0};
  CourseMap.course = myCF_GetCourse();
  // Must come before the loads, which pass bare file names.
  RhmTexMgr_SetDir(kTextureDir);
  // Freeing first lets the layer be initialised again without losing the handles of the previous
  // run.
  myTM2Free(&CourseMap.picture);
  myTM2Free(&CourseMap.sheet);
  if (CourseMap.course < kCourseMapCourses) {
    myTM2Load(&CourseMap.picture, CourseMapCourses[CourseMap.course].picture, 0, 0);
  }
  myTM2Load(&CourseMap.sheet, kSheetName, 0, 0);
  return 1;
}

int32_t myCF_2DCar_Exit() {
  myTM2Free(&CourseMap.picture);
  myTM2Free(&CourseMap.sheet);
  return 1;
}

void myCF_2DCar_SetCar(int32_t index, const float* position, const float* heading, int32_t livery) {
  if (index < 0 || index >= kCourseMapCars || !position || !heading) return;
  CourseMapCar& car = CourseMap.cars[index];
  // World position becomes map position at a tenth of the size, with x mirrored: (100, 0, 50)
  // gives x = -10 and y = 5. The height, element 1, is not used.
  car.x = -0.1f * position[0];
  car.y = 0.1f * position[2];
  car.heading_x = heading[0];
  car.heading_z = -heading[2];
  // A livery of 8 or more gets row 8 and the small dot; a negative one gets row 8 with the normal
  // dot. myCF_2DCar_Update masks the value to 0-255, so negatives can come only from other
  // callers.
  const int32_t row = livery >= 8 || livery < 0 ? 8 : livery;
  for (int i = 0; i < 4; ++i) car.colour[i] = CourseMapColours[size_t(row)][size_t(i)];
  car.small = livery >= 8 ? 1 : 0;
}

void myCF_2DCar_Update() {
  myCF_SetPlayer(myCF_GetFirstPlayer());
  CourseMap.engine_speed = float(myCF_GetPlayerCarValue());
  const int32_t count = myCF_GetViewCarCount();
  // Clamped to the size of the cars array, since both the loop below and the map drawing run up to
  // this count.
  CourseMap.car_count = count < 0 ? 0 : (count > kCourseMapCars ? kCourseMapCars : count);
  for (int32_t i = 0; i < CourseMap.car_count; ++i) {
    myCF_SetPlayer(i);
    float position[4], heading[4];
    myCF_GetPlayerCarPos(position);
    myCF_GetPlayerCarDir(heading);
    myCF_2DCar_SetCar(i, position, heading, myCF_GetPlayerViewInt() & 0xFF);
  }
}

// The angle from a to b in radians, from -pi to pi. The cosine gives its size and the sign of the
// cross product its direction: (0, -1) to (1, 0) gives +pi/2. A zero vector is left as it is to
// avoid a division by 0, and the result is then pi/2.
float Vec2_SignedAngle(const float* a, const float* b) {
  float ax = a[0], ay = a[1], bx = b[0], by = b[1];
  const float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  if (la > 0.0f) ax /= la, ay /= la;
  if (lb > 0.0f) bx /= lb, by /= lb;
  // Rounding can push the product just past 1 or -1, where acos would return NaN.
  const float dot = std::fmax(-1.0f, std::fmin(1.0f, ax * bx + ay * by));
  const float angle = std::acos(dot);
  return ax * by - ay * bx < 0.0f ? -angle : angle;
}

float myCF_2DCar_NeedleAngle(float engine_speed) {
  // The needle turns 0.0075 degrees for each unit above 6000 and rests at 0 below that: 10000
  // gives 30 degrees, about 0.52 radians.
  float angle = kPi * (0.0075f * (engine_speed - 6000.0f)) / 180.0f;
  if (angle < 0.0f) angle = 0.0f;
  myCF_WrapAngle(&angle);
  return angle;
}

// The angle that turns the map instead of the player's arrow. A world heading of (0, 0, 1) is
// stored as heading_z = -1 and matches up, giving 0; a heading of (1, 0, 0) gives -pi/2 before the
// wrap.
float myCF_2DCar_MapAngle(const CourseMapCar& player) {
  const float up[2] = {0.0f, -1.0f};
  const float heading[2] = {-player.heading_x, player.heading_z};
  float angle = Vec2_SignedAngle(up, heading);
  myCF_WrapAngle(&angle);
  return angle;
}

void myCF_2DCar_DrawMap() {
  RhmPktList* list = myCF_Manager_ActiveOverlayList();
  if (!list) return;
  const CourseMapCourse& c = CourseRow();
  const CourseMapCar& player = CourseMap.cars[0];
  const RhmTexRect arrow = SpriteTexels(kCourseMapArrowSprite), dot = SpriteTexels(kCourseMapDotSprite);
  const float arrow_hw = 0.5f * float(arrow.width), arrow_hh = 0.5f * float(arrow.height);
  const float dot_hw = 0.5f * float(dot.width), dot_hh = 0.5f * float(dot.height);
  const float theta = myCF_2DCar_MapAngle(player);
  const float cx = kCourseMapCentreX, cy = kCourseMapCentreY;

  RhmPkt_SetTexture(list, CourseMap.picture);
  // The pivot is the player's own point on the picture, so the map turns about the player, who
  // stays at the centre.
  RotSprite(list, cx, cy, player.x * c.sx + c.ox * c.k, player.y * c.sy + c.oy * c.k, kFrontNeutral,
            {c.u, c.v, c.w, c.h}, theta, c.k);

  RhmPkt_SetTexture(list, CourseMap.sheet);
  // Starts at 1 because car 0 is the player, drawn last at the centre.
  for (int32_t i = 1; i < CourseMap.car_count; ++i) {
    const CourseMapCar& car = CourseMap.cars[i];
    // Each dot keeps the centre as its position and carries its distance from the player in the
    // pivot, so the shared angle swings it round together with the map. A car at the player's own
    // position has the dot's middle as pivot.
    RotSprite(list, cx, cy, dot_hw + (player.x - car.x) * c.sx, dot_hh + (player.y - car.y) * c.sy,
              car.colour, dot, theta, car.small ? kSmallDotScale : 1.0f);
  }
  RotSprite(list, cx, cy, arrow_hw, arrow_hh, kFrontNeutral, arrow, 0.0f, 1.0f);
  RotSprite(list, cx + kPlayerDotDx, cy + kPlayerDotDy, dot_hw, dot_hh, player.colour, dot, 0.0f,
            kPlayerDotScale);
}

void myCF_2DCar_Draw() {
  myCF_2DCar_DrawMap();
  RhmPktList* list = myCF_Manager_ActiveOverlayList();
  if (!list) return;
  RhmPkt_SetTexture(list, CourseMap.sheet);
  RotSprite(list, kCourseMapNeedleX, kCourseMapNeedleY, kCourseMapNeedlePivotX, kCourseMapNeedlePivotY,
            kFrontNeutral, SpriteTexels(kCourseMapNeedleSprite), myCF_2DCar_NeedleAngle(CourseMap.engine_speed),
            1.0f);
}

// ---- Two-player layer ---------------------------------------------------------------------

void myCF_2DCar_FreeTrack() {
  if (markers) myMemFree(kTag, __LINE__, markers);
  markers = nullptr;
  marker_count = 0;
}

// The markers are not filled here: myCF_2DCar_SetMarker has to give each one its car and frame
// before the strip is drawn. Any earlier track is freed first.
void myCF_2DCar_CreateTrack(int32_t n) {
  myCF_2DCar_FreeTrack();
  if (n <= 0) return;
  marker_count = n;
  markers = static_cast<TrackMarker*>(myMemAlloc(kTag, __LINE__, sizeof(TrackMarker) * size_t(n)));
  if (!markers) marker_count = 0;
}

void myCF_2DCar_SetMarker(int32_t index, int8_t frame, uint8_t car) {
  if (!markers || index < 0 || index >= marker_count) return;
  markers[index] = TrackMarker{car, frame, {0, 0}, 0.0f};
}

const TrackMarker* myCF_2DCar_Markers(int32_t* count) {
  if (count) *count = marker_count;
  return markers;
}

void myCF_2DCar_UpdateTrack() {
  if (!markers) return;
  const float length = myCF_GetViewCourseLength();
  for (int32_t i = 0; i < marker_count; ++i) {
    myCF_SetPlayer(i);
    // Marker i belongs to player i. The remainder below drops whole laps: 2.25 course lengths
    // lands a quarter of the way along the strip. A course length of 0 puts the marker at the
    // start.
    const float along = length != 0.0f ? kTrackPixels * (myCF_GetPlayerViewFloat() / length) : 0.0f;
    // Converting NaN, infinity or a value beyond the int32_t range is undefined, so such values
    // become 0.
    const int32_t whole = std::isfinite(along) && std::fabs(along) < 2.0e9f ? int32_t(along) : 0;
    markers[i].x = float(whole % int32_t(kTrackPixels));
  }
}

// Gives each entry a different rank from 0, the smallest progress, to n - 1. The first pass counts
// the smaller entries; the second raises tied ones until no rank repeats. Progress {5, 5, 3} first
// gives {1, 1, 0} and then {2, 1, 0}.
void myCF_2DCar_Ranks(const float* progress, int32_t n, int32_t* rank) {
  for (int32_t i = 0; i < n; ++i) {
    rank[i] = 0;
    for (int32_t j = 0; j < n; ++j)
      if (progress[j] < progress[i]) ++rank[i];
  }
  for (int32_t i = 0; i < n; ++i) {
    for (bool moved = true; moved;) {
      moved = false;
      for (int32_t j = 0; j < n; ++j)
        if (j != i && rank[j] == rank[i]) {
          ++rank[i];
          moved = true;
        }
    }
  }
}

void myCF_2DCar_DrawTrack() {
  if (!markers) return;
  // Four pieces side by side, at 0, 190, 380 and 570, cover the 640 width.
  for (float dx = 0.0f; dx < 640.0f; dx += 190.0f)
    Layout_DrawItem(kTrackItem, 0, &LayoutFullRect, kFrontNeutral, dx, 220.0f, 1.0f, 1.0f);
  constexpr int32_t kMaxMarkers = 16;
  // The local arrays hold 16 entries, so markers beyond that are not drawn.
  const int32_t n = marker_count < kMaxMarkers ? marker_count : kMaxMarkers;
  float progress[kMaxMarkers] = {};
  int32_t rank[kMaxMarkers] = {};
  for (int32_t i = 0; i < n; ++i) {
    myCF_SetPlayer(i);
    // Read afresh because the marker's x starts again with each lap and cannot tell who leads.
    progress[i] = myCF_GetPlayerViewFloat();
  }
  myCF_2DCar_Ranks(progress, n, rank);
  // Markers are drawn in rising rank, so the car furthest ahead comes last. This relies on the
  // ranks being distinct and below n.
  for (int32_t r = 0; r < n; ++r)
    for (int32_t i = 0; i < n; ++i)
      if (rank[i] == r)
        Layout_DrawItem(kTrackMarkerItemBase + markers[i].car, markers[i].frame, &LayoutFullRect,
                        kFrontNeutral, markers[i].x, 0.0f, 1.0f, 1.0f);
}
