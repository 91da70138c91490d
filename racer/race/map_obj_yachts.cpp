/*
 * Each yacht is moved by straight interpolation between neighbouring points of a looped line,
 * while its heading and up vector change gradually. The instance holds the line slot in state and
 * the point in aux; a record with the same index holds the fraction along the segment and the
 * rocking. Create loads the lines and sets up the records before it draws the starting places,
 * which need the line count and point counts. Update does nothing without records, and Release
 * empties the line slots so that a later Create loads again.
 */
#include "racer/race/map_obj_yachts.h"

#include "platform/core/memory.h"
#include "racer/qdx/qdx_rand.h"
#include "racer/race/pathline.h"

ObjSet ObjYacht;

namespace {

constexpr int32_t kYachtLineSlots = 2;
constexpr const char* kYachtLinePaths[3] = {"cdrom0:\\ZEPT\\DATA\\MAPOBJ\\YL00.PAT",
                                            "cdrom0:\\ZEPT\\DATA\\MAPOBJ\\YL01.PAT",
                                            "cdrom0:\\ZEPT\\DATA\\MAPOBJ\\YL02.PAT"};
constexpr float kYachtRock = 0.1f, kYachtRockStep = 0.0005f, kYachtTurn = 0.001f, kYachtPace = 0.003f;
// Start draws tried before a yacht takes a pair another one has (lines too short for them all).
constexpr int32_t kYachtStartTries = 1000;

PathLine* yacht_lines[kYachtLineSlots] = {nullptr, nullptr};
int32_t yacht_line_count = 0;
YachtRecord* yacht_records = nullptr;

void LoadLine(int32_t slot, const char* path) {
  if (yacht_lines[slot] == nullptr) Path_LoadFile(&yacht_lines[slot], path);
}

int32_t PointCount(int32_t slot) {
  const PathLine* line = slot >= 0 && slot < kYachtLineSlots ? yacht_lines[slot] : nullptr;
  return line != nullptr ? int32_t(line->count) : 0;
}

bool Taken(int32_t i) {
  // Only earlier yachts are compared, because the later ones have not drawn their places yet.
  for (int32_t j = 0; j < i; ++j) {
    const ObjInstance& o = ObjYacht.items[j];
    if (o.state == ObjYacht.items[i].state && o.aux == ObjYacht.items[i].aux) return true;
  }
  return false;
}

// A line and point for every yacht, none the same as a yacht before it.
void PlaceYachts() {
  for (int32_t i = 0; i < ObjYacht.count; ++i) {
    ObjInstance& o = ObjYacht.items[i];
    for (int32_t tries = 0; tries < kYachtStartTries; ++tries) {
      // Create sets the line count to 1 or 2 before this runs; a count of 0 would divide by zero.
      o.state = QdxRand_Next31() % yacht_line_count;
      const int32_t points = PointCount(o.state);
      o.aux = points > 0 ? QdxRand_Next31() % points : 0;
      if (!Taken(i)) break;
    }
  }
}

}  // namespace

const PathLine* myOb_Yacht_Line(int32_t slot) {
  return slot >= 0 && slot < kYachtLineSlots ? yacht_lines[slot] : nullptr;
}
YachtRecord* myOb_Yacht_Records() { return yacht_records; }

void myOb_Yacht_Create() {
  if (myOb_TwoPlayer()) return;
  const int32_t course = MapObjLinks.course();
  if (course == 4) {
    myOb_CreateInstances(&ObjYacht, MapObj_Placements(kObjTableYacht, 4, 0));
    if (ObjYacht.count > 0) {
      yacht_line_count = 1;
      LoadLine(0, kYachtLinePaths[2]);
    }
  } else if (course == 2) {
    myOb_CreateInstances(&ObjYacht, MapObj_Placements(kObjTableYacht, 2, 0));
    if (ObjYacht.count > 0) {
      yacht_line_count = 2;
      LoadLine(0, kYachtLinePaths[0]);
      LoadLine(1, kYachtLinePaths[1]);
    }
  }
  if (ObjYacht.count <= 0) return;
  if (yacht_records == nullptr)
    yacht_records = static_cast<YachtRecord*>(ee::Calloc(size_t(ObjYacht.count), sizeof(YachtRecord)));
  if (yacht_records == nullptr) return;
  for (int32_t i = 0; i < ObjYacht.count; ++i) yacht_records[i] = YachtRecord{0, {0, 1, 0, 0}, {0, 0, 0, 0}};
  PlaceYachts();
}

void myOb_Yacht_Update() {
  if (yacht_records == nullptr) return;
  for (int32_t i = 0; i < ObjYacht.count; ++i) {
    ObjInstance* y = &ObjYacht.items[i];
    if (myOb_InWindow(*y)) myOb_Yacht_Sail(y, &yacht_records[i]);
  }
}

void myOb_Yacht_Sail(ObjInstance* yacht, YachtRecord* r) {
  const PathLine* line = myOb_Yacht_Line(yacht->state);
  if (line == nullptr || line->count == 0) return;
  const int32_t i = yacht->aux;
  // The line closes on itself: with 10 points, point 9 leads back to point 0.
  const int32_t j = i + 1 >= int32_t(line->count) ? 0 : i + 1;
  Vec4 p0, p1;
  if (Path_GetPoint(line, &p0, i) == nullptr || Path_GetPoint(line, &p1, j) == nullptr) return;
  Vec4 p = p0;
  p.x = p0.x * (1 - r->t) + p1.x * r->t;
  p.y = p0.y * (1 - r->t) + p1.y * r->t;
  p.z = p0.z * (1 - r->t) + p1.z * r->t;
  // The push has a constant size and always points toward 0.1. Starting at rest from 0, up.x takes
  // about 20 frames to reach 0.1, overshoots to about 0.2 and swings back.
  r->upVel.x += r->up.x <= kYachtRock ? kYachtRockStep : -kYachtRockStep;
  Vu0_Add(r->up, r->up, r->upVel);
  Mat4 m;
  myOb_QuatMatrix(&m, yacht->orient, yacht->pos);
  const Vec4 r2{m.row[2].x, m.row[2].y, m.row[2].z, 0};
  yacht->pos = p;
  // The heading keeps 0.999 of itself and gains 0.001 of the offset to the next point. That offset
  // is not normalised, so a distant point turns the yacht faster: 100 units away adds 0.1.
  const Vec4 f{r2.x + kYachtTurn * ((p1.x - p.x) - r2.x), r2.y + kYachtTurn * ((p1.y - p.y) - r2.y),
               r2.z + kYachtTurn * ((p1.z - p.z) - r2.z), 0};
  myOb_QuatLookAt(&yacht->orient, yacht->pos, f, r->up);
  r->t += kYachtPace;
  if (r->t >= 1.0f) {
    // The remainder is carried over so the pace stays even: 0.999 + 0.003 = 1.002 goes on at 0.002
    // in the next segment.
    r->t -= 1.0f;
    yacht->aux = j;
  }
}

void myOb_Yacht_Draw() { myOb_DrawSet(ObjYacht); }

void myOb_Yacht_Release() {
  myOb_ReleaseInstances(&ObjYacht);
  if (yacht_records != nullptr) ee::Free(yacht_records);
  yacht_records = nullptr;
  // The loop variable is a reference, so the slot itself becomes null, which is what LoadLine
  // tests before loading.
  for (PathLine*& line : yacht_lines) {
    Path_Free(line);
    line = nullptr;
  }
}
