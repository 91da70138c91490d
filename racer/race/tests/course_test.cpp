// The course: the sample disc's six courses loaded in both screen modes, their grids, lap lines
// and path lines agreeing with the road, every section drawn from the replay camera spots, the
// lighting variants, the props, the sky and the render target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "racer/qdx/rhm/rhm_anim.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_light.h"
#include "racer/qdx/rhm/rhm_qcp.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/race/model_material.h"
#include "racer/race/race_state.h"
#include "racer/race/tests/course_fixture.h"
#include "tools/qdx/pac_writer.h"

namespace {

using coursetest::CourseTest;

// ---- Loading ---------------------------------------------------------------------------------

TEST_F(CourseTest, EveryCourseLoadsInBothScreenModesAndFreesEverything) {
  Load(0);  // what stays once made (file slots, texture banks) is made here
  Course_Free(&record_);
  for (int32_t two = 0; two < 2; ++two) {
    for (int32_t c = 0; c < kCourseCount; ++c) {
      SCOPED_TRACE(testing::Message() << "course " << c << " two screens " << two);
      const int before = InUse();
      Load(c, 0, two);
      const CourseRecord& r = record_;
      ASSERT_EQ(r.sectionCount, CourseSectionCounts[two][c]);
      const bool translucent = c == 0 || c == 2 || c == 4 || c == 5;
      for (int32_t s = 0; s < kCourseMaxSections; ++s) {
        const CourseSection& sec = r.sections[s];
        const bool used = s < r.sectionCount;
        EXPECT_EQ(sec.main != nullptr, used) << s;
        EXPECT_EQ(sec.mainInstance != nullptr, used) << s;
        EXPECT_EQ(sec.translucent != nullptr, used && translucent) << s;
        EXPECT_EQ(sec.tunnel != nullptr, used && !two && CourseHasTunnel(c, s)) << s;
        EXPECT_EQ(sec.layerKg != nullptr, used && !two && CourseKgSections[c][s] >= 0) << s;
        EXPECT_EQ(sec.layerSh != nullptr, used && !two && CourseShSections[c][s] >= 0) << s;
        EXPECT_EQ(r.grids[s].gridAt != nullptr, used) << s;
        EXPECT_EQ(r.grids[s].gridKb != nullptr, used) << s;
      }
      for (int32_t i = 0; i < kCourseStProps; ++i) {
        ASSERT_NE(r.stModels[i], nullptr);
        EXPECT_NE(r.stModels[i]->animation, nullptr);
        EXPECT_NE(r.stInstances[i], nullptr);
      }
      EXPECT_EQ(r.flCount, two ? 0 : CourseFlCounts[c]);
      for (int32_t i = 0; i < kCourseFlProps; ++i) EXPECT_EQ(r.flModels[i] != nullptr, i < r.flCount);
      EXPECT_NE(r.skyModel, nullptr);
      EXPECT_NE(r.skyInstance, nullptr);
      EXPECT_NE(r.checkModel, nullptr);
      EXPECT_NE(r.dirLine, nullptr);
      EXPECT_NE(r.normalLine, nullptr);
      EXPECT_NE(r.returnLine, nullptr);
      EXPECT_EQ(r.cameraLine != nullptr, !two);
      const bool pit = c == 0 || c == 2 || c == 4;
      EXPECT_EQ(r.pitLines[0] != nullptr && r.pitLines[1] != nullptr, pit);
      if (!two) {
        ASSERT_NE(r.cameraLine, nullptr);
        EXPECT_EQ(r.cameraLine->count, uint32_t(2 * CourseCamSpotTable[c].count));
      }
      if (two && c == 2) {  // section 6 shares section 4's model data
        EXPECT_EQ(r.sections[6].main->parts[0].primitives, r.sections[4].main->parts[0].primitives);
      }
      EXPECT_EQ(CurrentPack, nullptr);
      EXPECT_EQ(Course_Free(&record_), 0);
      EXPECT_EQ(record_.sections[0].main, nullptr);
      EXPECT_EQ(record_.checkModel, nullptr);
      EXPECT_EQ(InUse(), before);
    }
  }
}

TEST_F(CourseTest, DamagedPacksAndBadArgumentsFail) {
  EXPECT_EQ(Course_Init(&record_, -1, 0, 0, 0), kCourseFailed);
  EXPECT_EQ(Course_Init(&record_, 6, 0, 0, 0), kCourseFailed);
  EXPECT_EQ(Course_Init(&record_, 0, 4, 0, 0), kCourseFailed);
  PutCourse(3);
  for (const char* pack : {"CCBIN03.PAC", "CC03.PAC", "CCDIV03.PAC"}) {
    SCOPED_TRACE(pack);
    const std::string key = std::string("cdrom0:\\ZEPT\\DATA\\COURSE\\") + pack + ";1";
    const coursetest::Bytes kept = disc_->files[key];
    disc_->files[key] = qdx::MakePacFile({{"OTHER.BIN", {1, 2, 3, 4}}});
    ASSERT_EQ(Course_Init(&record_, 3, 0, pack[2] == 'D' ? 1 : 0, 1), 0);
    EXPECT_EQ(Course_Load(&record_), kCourseFailed);
    EXPECT_EQ(CurrentPack, nullptr);  // closed on the way out
    Course_Free(&record_);
    disc_->files[key] = kept;
  }
}

TEST_F(CourseTest, SectionWindowByFlags) {
  struct Case {
    int32_t twoScreens, nearView, course, section, shape, reverse;
    std::vector<int32_t> list;
    std::vector<int8_t> programs;
  };
  const Case cases[] = {
      {0, 0, 0, 5, 0, 0, {5, 4, 6}, {3, 0, 1}},
      {0, 0, 0, 0, 0, 0, {0, 13, 1}, {3, 0, 1}},  // wraps
      {0, 0, 0, 12, 1, 0, {12, 13, 0}, {3, 0, 1}},
      {0, 0, 0, 1, 2, 1, {1, 2, 0}, {3, 0, 1}},
      {0, 0, 0, 1, 1, 1, {1, 0, 13}, {3, 0, 1}},
      {1, 0, 0, 0, 0, 0, {0, 5}, {3, 0}},
      {0, 1, 0, 13, 0, 0, {13, 0}, {3, 0}},
      {0, 1, 2, 13, 0, 0, {13}, {3}},
  };
  for (const Case& k : cases) {
    CourseRecord r;
    ASSERT_EQ(Course_Init(&r, k.course, 0, k.twoScreens, 0), 0);
    r.nearView = k.nearView;
    int32_t list[kCourseWindowMax];
    int8_t programs[kCourseWindowMax];
    const int32_t n = Course_SectionWindow(&r, k.section, k.shape, k.reverse, list, programs);
    EXPECT_EQ(std::vector<int32_t>(list, list + n), k.list) << k.section << " " << k.shape << " " << k.reverse;
    EXPECT_EQ(std::vector<int8_t>(programs, programs + n), k.programs);
  }
}

// ---- The road, its grids and its lines -------------------------------------------------------

struct GroundHit {
  bool hit = false;
  float a0 = 0, a1 = 0, y = 0;
};

int32_t OnGround(const RhmQcpTri*, const Vec4*, const float* pair, const Vec4* ray, void* user,
                 float t, float, float) {
  auto* h = static_cast<GroundHit*>(user);
  Vec4 d;
  Vu0_Sub(d, ray[1], ray[0]);
  Vec4 u;
  Vu0_Normalize(u, d);
  *h = {true, pair[0], pair[1], ray[0].y + t * u.y};
  return 1;
}

// The section whose ground grid lies under the point, with the hit; -1 when none.
int32_t GroundUnder(const CourseRecord& r, const Vec4& p, GroundHit* hit) {
  const Vec4 ray[2] = {{p.x, p.y - 2, p.z, 1}, {p.x, p.y + 1000, p.z, 1}};
  for (int32_t s = 0; s < r.sectionCount; ++s) {
    *hit = GroundHit{};
    if (RhmQcp_RayCast(r.grids[s].gridAt, ray, OnGround, hit) > 0) return s;
  }
  return -1;
}

int32_t OnWall(const RhmQcpTri*, const Vec4*, const float*, const Vec4*, void* user, float, float, float) {
  *static_cast<bool*>(user) = true;
  return 1;
}

Vec4 Side(const PathLine* line, int32_t i) {
  Vec4 seg;
  Path_GetPointDir(line, &seg, i);  // from the next point back to this one
  Vec4 side{-seg.z, 0, seg.x, 0}, unit;
  Vu0_Normalize(unit, side);
  return unit;
}

TEST_F(CourseTest, GridsAnswerRaysAlongTheDirLine) {
  for (int32_t c = 0; c < kCourseCount; ++c) {
    SCOPED_TRACE(testing::Message() << "course " << c);
    Load(c);
    const PathLine* dir = record_.dirLine;
    const float sectionLength = dir->totalLength / float(record_.sectionCount);
    int32_t previous = -1;
    for (uint32_t i = 0; i < dir->count; ++i) {
      const Vec4 p = *Path_GetPoint(dir, nullptr, int(i));
      GroundHit g;
      const int32_t s = GroundUnder(record_, p, &g);
      ASSERT_GE(s, 0) << "point " << i << " of " << dir->count << " at " << p.x << " " << p.y << " " << p.z << " along " << dir->segments[i].start / sectionLength;
      EXPECT_NEAR(g.y, p.y, 0.05f);
      EXPECT_EQ(int32_t(g.a1) % 10, 0) << "road material";
      const int32_t entry = int32_t(g.a0) / 10;
      EXPECT_LE(entry, 2);
      // Sections follow the line in order, each entry code naming where the next may be.
      const int32_t along = int32_t(dir->segments[i].start / sectionLength);
      EXPECT_LE(std::abs(along - s) % (record_.sectionCount - 1), 1) << "point " << i;
      if (previous >= 0 && previous != s) {
        EXPECT_EQ(s, (previous + 1) % record_.sectionCount);
      }
      previous = s;
      // Off the road: kerb then grass; beyond the grass the wall stops a ray going out.
      const Vec4 side = Side(dir, int32_t(i));
      for (const auto& [across, material] : {std::pair{11.0f, 1}, std::pair{20.0f, 2}, std::pair{-20.0f, 2}}) {
        Vec4 q;
        Vu0_Scale(q, side, across);
        Vu0_Add(q, q, p);
        ASSERT_GE(GroundUnder(record_, q, &g), 0);
        EXPECT_EQ(int32_t(g.a1) % 10, material) << across;
      }
      for (float sign : {1.0f, -1.0f}) {
        Vec4 from, to, out;
        Vu0_Scale(out, side, 20 * sign);
        Vu0_Add(from, p, out);
        from.y -= 1;
        Vu0_Scale(out, side, 15 * sign);
        Vu0_Add(to, from, out);
        const Vec4 ray[2] = {from, to};
        bool wall = false;
        for (int32_t k = 0; k < record_.sectionCount && !wall; ++k) {
          RhmQcp_RayCast(record_.grids[k].gridKb, ray, OnWall, &wall);
        }
        EXPECT_TRUE(wall) << "point " << i << " side " << sign;
      }
    }
    Course_Free(&record_);
  }
}

// Every start position of the race's tables stands on the road, facing the way the course
// runs there: a car put on it with the race's identity matrix (heading row +z, driving towards
// -z) has a course direction near 1, never the wrong way. The positions: the course's grid set,
// the two-player pair and, on course 0, the pit start's computer cars.
TEST_F(CourseTest, StartPositionsStandOnTheRoadFacingTheCourse) {
  for (int32_t c = 0; c < kCourseCount; ++c) {
    SCOPED_TRACE(testing::Message() << "course " << c);
    Load(c);
    struct Start {
      Vec4 at;
      std::string name;
    };
    std::vector<Start> starts;
    for (int32_t k = 0; k < kCarMax; ++k) {
      starts.push_back({Race_GridPoint(RaceGridTable[RaceGridSetOfCourse[c]][k]), "grid " + std::to_string(k)});
    }
    for (int32_t i = 0; i < 2; ++i) starts.push_back({Race_GridPoint(RaceTwoPlayerGrid[i]), "pair " + std::to_string(i)});
    if (c == 0) {
      for (int32_t k = 1; k < kCarMax; ++k) starts.push_back({Race_GridPoint(RacePitStartGrid[k]), "pit start " + std::to_string(k)});
    }
    for (const Start& s : starts) {
      SCOPED_TRACE(s.name);
      GroundHit g;
      ASSERT_GE(GroundUnder(record_, s.at, &g), 0);
      EXPECT_EQ(int32_t(g.a1) % 10, 0) << "road material";
      EXPECT_NEAR(g.y, s.at.y, 0.1f) << "the road's height";
      const Vec4 heading{0, 0, 1, 0};
      Vec4 seg, unit;
      Path_GetPointDir(record_.dirLine, &seg, Path_Recover(record_.dirLine, s.at));
      seg.y = 0;
      Vu0_Normalize(unit, seg);
      EXPECT_GT(Vu0_Dot(heading, unit), 0.99f) << "course direction";
    }
    Course_Free(&record_);
  }
}

// Hits within `reach` of the ray's start (the ray test itself has no bound on t), trigger lines
// left out.
struct LapHit {
  float reach = 0;
  int32_t kind = -1, number = -1, hits = 0;
};

int32_t OnLapLine(const void* element, const Vec4*, void* user, float t, float, float) {
  const float* e = static_cast<const float*>(element);
  auto* h = static_cast<LapHit*>(user);
  if (t < 0 || t > h->reach) return 0;
  // Trigger lines (kind 3) face both ways; the car's lap-line tests cover them.
  if (int32_t(10 * e[8]) == 3) return 0;
  h->kind = int32_t(10 * e[8]);
  h->number = -int32_t(10 * e[9]);
  ++h->hits;
  return 0;
}

TEST_F(CourseTest, LapLinesCrossTheRoadInLapOrder) {
  for (int32_t c = 0; c < kCourseCount; ++c) {
    SCOPED_TRACE(testing::Message() << "course " << c);
    Load(c);
    const PathLine* dir = record_.dirLine;
    std::vector<std::pair<int32_t, int32_t>> met;
    // From the grid's last slot, the player's: the whole field stands past the finish line, so
    // the lines come in the order a car's lap phase starts with (the first checkpoint first).
    const int32_t start = Path_Recover(dir, Race_GridPoint(RaceGridTable[RaceGridSetOfCourse[c]][0]));
    for (uint32_t k = 0; k < dir->count; ++k) {
      const int32_t i = int32_t((uint32_t(start) + k) % dir->count);
      for (float across : {-8.0f, 0.0f, 8.0f}) {
        const Vec4 side = Side(dir, i);
        Vec4 a = *Path_GetPoint(dir, nullptr, i), b = *Path_GetPoint(dir, nullptr, (i + 1) % int32_t(dir->count)), o;
        Vu0_Scale(o, side, across);
        Vu0_Add(a, a, o);
        Vu0_Add(b, b, o);
        a.y -= 0.5f;
        b.y -= 0.5f;
        const Vec4 ray[2] = {a, b};
        Vec4 d;
        Vu0_Sub(d, b, a);
        LapHit h;
        h.reach = Vu0_Length(d);
        RhmQcp_RayCastModel(record_.checkModel, -1, ray, OnLapLine, &h);
        if (h.hits > 0 && across == 0.0f) met.push_back({h.kind, h.number});
        // The backward ray meets nothing: the lines face the driving direction.
        const Vec4 back[2] = {b, a};
        LapHit none;
        none.reach = h.reach;
        RhmQcp_RayCastModel(record_.checkModel, -1, back, OnLapLine, &none);
        EXPECT_EQ(none.hits, 0);
      }
    }
    // Rays hit lines ahead of them too; keep the first hit of each line in lap order.
    std::vector<std::pair<int32_t, int32_t>> order;
    for (const auto& m : met) {
      if (order.empty() || order.back() != m) order.push_back(m);
    }
    const std::vector<std::pair<int32_t, int32_t>> lap = {{1, 1}, {1, 2}, {0, 0}};
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector(order.begin(), order.begin() + 3), lap);
    Course_Free(&record_);
  }
}

// ---- Drawing ---------------------------------------------------------------------------------

struct Frame {
  int road = 0, skyTop = 0, drawnTop = 0, total = 0;
};

class CourseViewTest : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    colour_ = Target(kRhmPsmCt32, 320, 448);
    depth_ = Target(kRhmPsmZ32, 320, 448);
    // A near plane 4 units out keeps every vertex drawn well inside the GS coordinate range
    // without clipping by the renderer.
    Camera_ResetAll();
    RhmProj_SetNear(4);
    Camera_SetupOneScreen();
  }
  // Camera 0 at the eye looking at the dir line `ahead` points on from the eye's nearest.
  void LookFrom(const Vec4& eye, int32_t ahead) {
    const PathLine* dir = record_.dirLine;
    const int32_t i = Path_Recover(dir, eye);
    const Vec4 target = *Path_GetPoint(dir, nullptr, (i + ahead) % int32_t(dir->count));
    Camera_LookAt(0, eye, target, Vec4{0, 1, 0, 0});
    Camera_Apply(0);
    Course_SetSkyPosition(&record_, eye);
  }
  void Begin() {
    const uint8_t black[4] = {0, 0, 0, 128};
    ASSERT_EQ(RhmTex_Bind(nullptr, 1), 0);
    ASSERT_EQ(RhmTarget_Set(colour_, depth_), 0);
    ASSERT_EQ(RhmScreen_Clear(black, 0, 3), 0);
    RhmState_SetClamp(0, 0);
    RhmState_SetBlend(0);
    RhmState_SetTest(1, 5, 0x80, 0, 0, 0, 2);
  }
  Frame Read() {
    Frame f;
    for (uint32_t y = 0; y < 448; y += 4) {
      for (uint32_t x = 0; x < 320; x += 4) {
        const uint32_t p = Pixel(colour_, x, y);
        const int r = int(p & 0xff), g = int(p >> 8 & 0xff), b = int(p >> 16 & 0xff);
        ++f.total;
        if (std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 60 && r < 200) ++f.road;
        if (y < 150 && b > r + 40) ++f.skyTop;
        if (y < 150 && (r | g | b) != 0) ++f.drawnTop;
      }
    }
    return f;
  }
  // With COURSE_FRAMES naming a directory, the frame is kept there as a PPM picture
  // ("c<course>_spot<spot>.ppm"), for looking at the courses; nothing is written otherwise.
  void SaveFrame(int32_t course, int32_t spot) {
    const char* dir = std::getenv("COURSE_FRAMES");
    if (dir == nullptr) return;
    char name[64];
    std::snprintf(name, sizeof name, "/c%d_spot%02d.ppm", int(course), int(spot));
    FILE* out = std::fopen((std::string(dir) + name).c_str(), "wb");
    if (out == nullptr) return;
    std::fprintf(out, "P6 320 448 255\n");
    for (uint32_t y = 0; y < 448; ++y) {
      for (uint32_t x = 0; x < 320; ++x) {
        const uint32_t p = Pixel(colour_, x, y);
        const uint8_t rgb[3] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)};
        std::fwrite(rgb, 1, 3, out);
      }
    }
    std::fclose(out);
  }
  RhmTexture* colour_ = nullptr;
  RhmTexture* depth_ = nullptr;
};

TEST_F(CourseViewTest, EverySectionDrawsFromItsReplayCameraSpots) {
  for (int32_t c = 0; c < kCourseCount; ++c) {
    SCOPED_TRACE(testing::Message() << "course " << c);
    Load(c);
    const CourseCamSpots& spots = CourseCamSpotTable[c];
    std::vector<bool> seen(size_t(record_.sectionCount), false);
    for (int32_t i = 0; i < spots.count; ++i) {
      if (spots.spots[i].section < 0) continue;
      seen[size_t(spots.spots[i].section)] = true;
      LookFrom(*Path_GetPoint(record_.cameraLine, nullptr, 2 * i), 7);
      Begin();
      Course_DrawReplay(&record_, 2 * i, 1);
      EndAndRun();
      const Frame f = Read();
      SaveFrame(c, i);
      EXPECT_GT(f.road, f.total / 40) << "spot " << i;     // road grey
      EXPECT_GT(f.skyTop, f.total / 30) << "spot " << i;   // daylight sky above
    }
    // A section without a spot of its own is drawn as a neighbour of one.
    for (int32_t s = 0; s < record_.sectionCount; ++s) {
      const int32_t n = record_.sectionCount;
      EXPECT_TRUE(seen[size_t(s)] || seen[size_t((s + 1) % n)] || seen[size_t((s + n - 1) % n)]) << s;
    }
    Course_Free(&record_);
  }
}

TEST_F(CourseViewTest, SectionsOutOfViewAreNotDrawn) {
  Load(0);
  // Looking straight up from the start, no section passes the test: only the sky draws.
  Camera_LookAt(0, Vec4{0, -50, 0, 1}, Vec4{0, -100, 1, 1}, Vec4{0, 0, 1, 0});
  Camera_Apply(0);
  for (int32_t s = 0; s < record_.sectionCount; ++s) EXPECT_FALSE(Camera_ModelVisible(record_.sections[s].main)) << s;
  // From behind the grid towards the finish the start section and the next are in view.
  Camera_LookAt(0, Vec4{0, -6, -60, 1}, Vec4{0, 0, 0, 1}, Vec4{0, 1, 0, 0});
  Camera_Apply(0);
  GroundHit g;
  const int32_t start = GroundUnder(record_, Vec4{0, 0, 0, 1}, &g);
  ASSERT_GE(start, 0);
  EXPECT_TRUE(Camera_ModelVisible(record_.sections[start].main));
}

TEST_F(CourseViewTest, LightingVariantsGradeTheModelsAndPickTheirSky) {
  const float grass[4] = {30, 90, 30, 128};
  uint32_t skyPixel[kCourseVariants];
  for (int32_t v = 0; v < kCourseVariants; ++v) {
    SCOPED_TRACE(testing::Message() << "variant " << v);
    Load(0, v);
    float offset[4], factor[4], alpha[4];
    Course_GetColorGrade(&record_, offset, factor);
    Course_GetAlphaOffset(&record_, alpha);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(offset[k], CourseColourGrade[v][0].offset[k]);
      EXPECT_EQ(factor[k], CourseColourGrade[v][0].factor[k]);
    }
    // Section 0's verge (part 2): the grass colour graded.
    const float* e = reinterpret_cast<const float*>(record_.sections[0].main->parts[2].primitives->elements);
    for (int k = 0; k < 4; ++k) {
      const float want = std::clamp(std::clamp(grass[k] * factor[k], 0.0f, 128.0f) - offset[k], 0.0f, 128.0f);
      EXPECT_FLOAT_EQ(e[12 + k], want) << k;
    }
    // The kerb layer: alpha 100 lowered by the variant's alpha offset.
    const float* kerb = reinterpret_cast<const float*>(record_.sections[0].layerKg->parts[0].primitives->elements);
    EXPECT_FLOAT_EQ(kerb[15], 100 - alpha[3]);
    // The sky's upper rings wear the variant's own texture.
    char name[16];
    std::snprintf(name, sizeof name, "SKY%1dA.TM2", int(v));
    RhmTexture* want = nullptr;
    ASSERT_EQ(RhmTexMgr_Find(name, &want), 0);
    RhmTexMgr_Release(want);
    EXPECT_EQ(record_.skyModel->parts[0].texture, want);
    LookFrom(Vec4{0, -6, -60, 1}, 5);
    Begin();
    Course_Draw(&record_, 0, 0, 0);
    EndAndRun();
    skyPixel[v] = Pixel(colour_, 160, 8) & 0xffffff;
    Course_Free(&record_);
  }
  auto blue = [](uint32_t p) { return int(p >> 16 & 0xff); };
  auto red = [](uint32_t p) { return int(p & 0xff); };
  EXPECT_GT(blue(skyPixel[0]), red(skyPixel[0]) + 60);  // day
  EXPECT_GT(red(skyPixel[1]), blue(skyPixel[1]));       // dusk
  EXPECT_LT(blue(skyPixel[2]), blue(skyPixel[0]) / 2);  // night
  EXPECT_LT(std::abs(red(skyPixel[3]) - blue(skyPixel[3])), 20);  // overcast grey
}

TEST_F(CourseTest, PropsAnimateAndRestartTogether) {
  Load(0);
  auto bone = [](const ModelInstance* m) {
    float q[12];
    std::memcpy(q, m->parts[0].object->staging + kRhmObjPalette + 3, sizeof q);  // slot 1
    return std::vector<float>(q, q + 12);
  };
  Course_Animate(&record_);
  const std::vector<float> first = bone(record_.stModels[0]);
  for (int i = 0; i < 10; ++i) Course_Animate(&record_);
  EXPECT_NE(bone(record_.stModels[0]), first);  // the board swings
  EXPECT_EQ(record_.animFrame, 11);
  // Without a key range the props run on by their tracks' periods; with one, ST00 wraps after
  // its 60 frames and the shared frame starts again for every prop.
  ASSERT_EQ(RhmAnim_SetRange(record_.stModels[0]->animation, 0, 2), 0);
  int32_t restarts = 0;
  for (int i = 0; i < 60; ++i) {
    Course_Animate(&record_);
    if (record_.animFrame == 0) ++restarts;
  }
  EXPECT_EQ(restarts, 1);
}

TEST_F(CourseTest, SkyFollowsTheCameraOnlyAcross) {
  ASSERT_EQ(Course_Init(&record_, 1, 0, 0, 0), 0);
  record_.skyMatrix.row[3].y = 7;
  Course_SetSkyPosition(&record_, Vec4{10, -20, 30, 0});
  EXPECT_EQ(record_.skyMatrix.row[3].x, 10);
  EXPECT_EQ(record_.skyMatrix.row[3].y, 7);
  EXPECT_EQ(record_.skyMatrix.row[3].z, 30);
  EXPECT_EQ(record_.skyMatrix.row[3].w, 1);
  EXPECT_EQ(record_.skyMatrix.row[0].x, 1);
}

TEST_F(CourseTest, CameraSpotsBySectionAndIndex) {
  Load(3);
  // Course 3's spots 1 and 2 both belong to section 1: the first is found.
  int32_t a = 0, b = 0;
  float d = 0;
  const Vec4 p = *Path_GetPoint(record_.cameraLine, nullptr, 2);
  Course_FindCamSpot(&record_, p, 1, &a, &b, &d);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(d, 0);
  Course_FindCamSpot(&record_, Vec4{4e5f, 0, 4e5f, 1}, 1, &a, &b, &d);  // too far
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  Course_FindCamSpot(&record_, p, 15, &a, &b, &d);  // no spot in that section
  EXPECT_EQ(a, -1);
  const std::pair<int32_t, int32_t> sections[] = {{0, 0}, {1, 0}, {4, 1}, {5, 1}, {6, 2}, {33, 13}, {34, -1}, {-1, -1}};
  for (const auto& [index, section] : sections) EXPECT_EQ(Course_CamSpotSection(&record_, index), section) << index;
  int32_t s1 = 0, s2 = 0;
  Course_GetSpecialSections(&record_, &s1, &s2);
  EXPECT_EQ(s1, -1);
  float length = 0;
  Course_GetPathLength(&record_, &length);
  EXPECT_EQ(length, record_.normalLine->totalLength);
}

TEST_F(CourseTest, RenderTargetRefreshesEveryFifthFrame) {
  ASSERT_EQ(Course_Init(&record_, 0, 0, 0, 0), 0);
  ASSERT_EQ(Course_CreateRenderTarget(&record_), 0);
  RhmTexture* source = Target(kRhmPsmCt32, 320, 448);
  RhmTexture* depth = Target(kRhmPsmZ32, 320, 448);
  auto fill = [&](uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t c[4] = {r, g, b, 128};
    ASSERT_EQ(RhmTex_Bind(nullptr, 1), 0);
    ASSERT_EQ(RhmTarget_Set(source, depth), 0);
    ASSERT_EQ(RhmScreen_Clear(c, 0, 3), 0);
  };
  std::vector<uint32_t> seen;
  for (int frame = 0; frame < 11; ++frame) {
    fill(uint8_t(20 * frame), 200, 100);
    Course_UpdateRenderTarget(&record_, source, depth, 320, 112);
    EndAndRun();
    ASSERT_NE(record_.renderTarget->base->block, nullptr);  // resident from the first refresh
    seen.push_back(Pixel(record_.renderTarget, 64, 64) & 0xffffff);
  }
  EXPECT_EQ(record_.targetCounter, 11);
  // Refreshed on frames 0, 5 and 10 from the source, darkened; held between.
  for (int frame = 0; frame < 11; ++frame) EXPECT_EQ(seen[size_t(frame)], seen[size_t(frame / 5 * 5)]) << frame;
  EXPECT_NE(seen[0], seen[5]);
  EXPECT_NE(seen[5], seen[10]);
  for (int frame : {0, 5, 10}) {
    const uint32_t p = seen[size_t(frame)];
    EXPECT_GT(int(p >> 8 & 0xff), 0);
    EXPECT_LT(int(p >> 8 & 0xff), 100);                 // darker than the source's 200
    EXPECT_GT(int(p >> 8 & 0xff), int(p >> 16 & 0xff));  // green over blue, as the source
  }
  Course_FreeRenderTarget(&record_);
  EXPECT_EQ(record_.renderTarget, nullptr);
}

}  // namespace
