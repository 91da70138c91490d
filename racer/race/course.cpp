/*
 * Builds a race course inside a caller-owned CourseRecord, poses and draws it frame by frame, and
 * tears it down. Course_Init comes first, then Course_Load, then Course_CreateInstances, which
 * clones what the load built for the second split-screen view. In a frame the draw calls turn the
 * current section into a short list of sections with a matching list of microprogram numbers, and
 * DrawWindow renders that list as a DrawPlan directs. The loaders work through one current pack,
 * so a pack is opened, read and closed before the next.
 */
#include "racer/race/course.h"

#include <cstdio>
#include <cstring>

#include "platform/core/console.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_anim.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_hrchy.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/race/camera.h"
#include "racer/race/model_material.h"

namespace {

// The variant whose sky textures the sky loader picks.
int32_t SkyVariant = 0;

// Compared with a squared distance, so the reach is its square root, about 316,000 units.
constexpr float kCamSpotFar = 1e11f;
const uint8_t kTargetClear[4] = {0, 0, 0, 0xFF};
const uint8_t kTargetShade[4] = {0x10, 0x10, 0x10, 0x60};

// TEST settings: alpha test on with its method, reference and fail mode, and the depth test.
void NormalTest() { RhmState_SetTest(1, 5, 0x80, 0, 0, 0, 2); }  // GEQUAL 0x80, KEEP; GEQUAL
// The alpha test fails for every pixel, and the fail mode then lets colour through but not depth,
// so nothing drawn later can be hidden behind the sky.
void SkyTest() { RhmState_SetTest(1, 0, 0, 1, 0, 0, 1); }       // NEVER, FB_ONLY; ALWAYS
// A layer pixel must be strictly nearer than the stored depth; TunnelTest also accepts an equal
// one. Both leave depth and the frame's alpha as they were.
void LayerTest() { RhmState_SetTest(1, 0, 0, 3, 0, 0, 3); }     // NEVER, RGB_ONLY; GREATER
void TunnelTest() { RhmState_SetTest(1, 0, 0, 3, 0, 0, 2); }    // NEVER, RGB_ONLY; GEQUAL

// Brings s into 0..n-1 even when it is negative, since % keeps the sign of its left side: Wrap(-1,
// 12) gives -1, then 11, then 11. n must be positive.
int32_t Wrap(int32_t s, int32_t n) { return ((s % n) + n) % n; }

// Animation and hierarchy are needed together, because Animate feeds both to the animation update.
bool HasMotion(const ModelInstance* m) {
  return m != nullptr && m->animation != nullptr && m->hierarchy != nullptr;
}

int32_t PackTexture(RhmTexture** out, const char* name) { return Model_TextureFromPack(out, name); }

// Redirects the sky model's texture names to the files of the current variant. With SkyVariant 2,
// a name starting with "sky0a" loads "SKY2A.TM2" and one starting with "sea0" loads "SEA2.TM2".
// The variant comes from a global because a texture loader takes just the slot and the name.
int32_t SkyTexture(RhmTexture** out, const char* name) {
  struct Pick {
    const char* prefix;
    const char* file;  // the variant's digit goes between its stem and its tail
    const char* tail;
  };
  static const Pick kPicks[kCourseSkyNames] = {{"sky0a", "SKY", "A.TM2"}, {"sky0b", "SKY", "B.TM2"},
                                               {"sea0", "SEA", ".TM2"}};
  for (const Pick& p : kPicks) {
    // Only the start of the name has to match, so a suffix or extension after the prefix makes no
    // difference.
    if (std::strncmp(name, p.prefix, std::strlen(p.prefix)) != 0) continue;
    char file[16];
    std::snprintf(file, sizeof file, "%s%1d%s", p.file, int(SkyVariant), p.tail);
    return Model_TextureFromPack(out, file);
  }
  // A name with none of the prefixes is looked up unchanged.
  return Model_TextureFromPack(out, name);
}

// Builds the pack entry `name` with the texture loader; `required` decides whether a missing
// entry fails. 0 or kCourseFailed.
int32_t BuildNamed(ModelInstance** out, const char* name, ModelTextureLoader loader, bool required) {
  uint32_t size = 0;
  const uint8_t* data = CurPack_Find(name, &size);
  // The slot is nulled on both outcomes, so an optional entry that is absent shows up later as a
  // null model, not as an error.
  if (data == nullptr) {
    *out = nullptr;
    if (required) platform::Printf("Course: %s is missing\n", name);
    return required ? kCourseFailed : 0;
  }
  // An entry that exists but does not build is a failure even when it is optional.
  if (Model_Build(out, data, size, loader, 1) != QDX_OK) {
    *out = nullptr;
    platform::Printf("Course: %s cannot be built\n", name);
    return kCourseFailed;
  }
  return 0;
}

// The entry <prefix><n in two digits>.BIN, required.
int32_t BuildEntry(ModelInstance** out, const char* prefix, int32_t n, ModelTextureLoader loader) {
  char name[24];
  // Prefix "CCKG" and n 3 give "CCKG03.BIN".
  std::snprintf(name, sizeof name, "%s%02d.BIN", prefix, int(n));
  return BuildNamed(out, name, loader, true);
}

void Grade(const CourseRecord* r, ModelInstance* m) {
  float offset[4], factor[4];
  Course_GetColorGrade(r, offset, factor);
  Model_TintVertexColor(m, offset, factor);
}

// A layer model: graded, its alpha set and lowered by the variant's alpha offset.
void Layer(const CourseRecord* r, ModelInstance* m, float alpha) {
  Grade(r, m);
  float offset[4];
  Course_GetAlphaOffset(r, offset);
  // The alpha is set before the offset is subtracted; the other way round, setting it would wipe
  // out the subtraction.
  Model_SetAlpha(m, alpha);
  Model_SubVertexColor(m, offset);
}

// Done once at load time. Animate later looks for the wrapped result of such an animation to
// restart the shared frame counter.
void SetToWrap(ModelInstance* m) {
  if (HasMotion(m)) RhmAnim_SetLoop(m->animation, 0);
}

// Fills the sections in ascending order and stops at the first failure. Slots that a course or
// screen mode doesn't use keep the null that Course_Init gave them, and the drawing code relies on
// that.
int32_t LoadModels(CourseRecord* r) {
  const int32_t c = r->course;
  // Course_CreateInstances and DrawWindow test for the same four courses, so the three lists have
  // to change together.
  const bool translucent = c == 0 || c == 2 || c == 4 || c == 5;
  for (int32_t s = 0; s < r->sectionCount; ++s) {
    CourseSection& sec = r->sections[s];
    // On split-screen course 2, section 6 is a clone of section 4. Section 4 is already loaded and
    // graded at this point because the loop counts upwards, so the clone skips both steps.
    const bool shared = r->twoScreens && c == 2 && s == 6;
    if (shared) {
      if (Model_Clone(&sec.main, r->sections[4].main) != QDX_OK) return kCourseFailed;
      if (Model_Clone(&sec.translucent, r->sections[4].translucent) != QDX_OK) return kCourseFailed;
      continue;
    }
    if (BuildEntry(&sec.main, "", s, PackTexture) != 0) return kCourseFailed;
    Model_SetTextureFilter(sec.main, 0);
    Grade(r, sec.main);
    if (translucent) {
      if (BuildEntry(&sec.translucent, "TR", s, nullptr) != 0) return kCourseFailed;
      Grade(r, sec.translucent);
    }
    // Split screen stops at the main and translucent models; Course_Draw switches the layer and
    // tunnel passes off to match.
    if (r->twoScreens) continue;
    if (CourseHasTunnel(c, s)) {
      if (BuildEntry(&sec.tunnel, "TUN", s, PackTexture) != 0) return kCourseFailed;
      Grade(r, sec.tunnel);
      Model_SetAlpha(sec.tunnel, 96);
    }
    // A negative table value means that the section has no such layer. DrawWindow reads the same
    // table again, there as a section index.
    if (CourseKgSections[c][s] >= 0) {
      if (BuildEntry(&sec.layerKg, "CCKG", s, PackTexture) != 0) return kCourseFailed;
      Layer(r, sec.layerKg, 100);
    }
    if (CourseShSections[c][s] >= 0) {
      if (BuildEntry(&sec.layerSh, "CCSH", s, PackTexture) != 0) return kCourseFailed;
      Layer(r, sec.layerSh, 110);
    }
  }
  return 0;
}

int32_t LoadPath(PathLine** out, const char* name) {
  uint32_t size = 0;
  const uint8_t* data = CurPack_Find(name, &size);
  // The null test comes first, so Path_FromData runs only on an entry that was found.
  if (data == nullptr || Path_FromData(out, data, size) != 0) {
    platform::Printf("Course: path %s cannot be loaded\n", name);
    *out = nullptr;
    return kCourseFailed;
  }
  return 0;
}

int32_t LoadData(CourseRecord* r) {
  const int32_t c = r->course;
  for (int32_t i = 0; i < kCourseStProps; ++i) {
    if (BuildEntry(&r->stModels[i], "ST", i, nullptr) != 0) return kCourseFailed;
    Grade(r, r->stModels[i]);
    SetToWrap(r->stModels[i]);
  }
  if (!r->twoScreens) {
    // The count comes from the course table. In split screen it stays 0 and no FL model is loaded.
    r->flCount = CourseFlCounts[c];
    for (int32_t i = 0; i < r->flCount; ++i) {
      if (BuildEntry(&r->flModels[i], "FL", i, nullptr) != 0) return kCourseFailed;
      Grade(r, r->flModels[i]);
      SetToWrap(r->flModels[i]);
    }
  }
  // Has to be set before the sky model is built, because SkyTexture reads it while choosing the
  // texture files.
  SkyVariant = r->variant;
  if (BuildEntry(&r->skyModel, "SKY", 0, SkyTexture) != 0) return kCourseFailed;
  for (int32_t s = 0; s < r->sectionCount; ++s) {
    // Pointers to the two grid slots let one loop fill both; g picks the slot and its name stem
    // together. A grid that is not in the pack is left null without failing the load.
    RhmQcpGrid** grids[2] = {&r->grids[s].gridAt, &r->grids[s].gridKb};
    for (int g = 0; g < 2; ++g) {
      char name[24];
      std::snprintf(name, sizeof name, "%s%02d.QCP", CourseGridNames[c][g], int(s));
      uint32_t size = 0;
      const uint8_t* data = CurPack_Find(name, &size);
      *grids[g] = data != nullptr ? RhmQcp_Parse(data, size) : nullptr;
    }
  }
  // The result is not checked, so neither an absent nor an unbuildable "CHK.BIN" stops the load;
  // checkModel is null in both cases.
  BuildNamed(&r->checkModel, "CHK.BIN", nullptr, false);
  char name[24];
  std::snprintf(name, sizeof name, "%s.PAT", CoursePathNames[kPathNameDir]);
  if (LoadPath(&r->dirLine, name) != 0) return kCourseFailed;
  std::snprintf(name, sizeof name, "%s.PAT", CoursePathNames[kPathNameNormal]);
  if (LoadPath(&r->normalLine, name) != 0) return kCourseFailed;
  // The first digit is the screen mode and the second the course: split screen on course 4 ends
  // the name in "14.PAT".
  std::snprintf(name, sizeof name, "%s%1d%1d.PAT", CoursePathNames[kPathNameReturn],
                r->twoScreens ? 1 : 0, int(c));
  if (LoadPath(&r->returnLine, name) != 0) return kCourseFailed;
  // Without this path cameraLine stays null, which matters to Course_FindCamSpot, since it takes
  // its points from there.
  if (!r->twoScreens && r->loadCameraPath) {
    std::snprintf(name, sizeof name, "%s%02d.PAT", CoursePathNames[kPathNameCamera], int(c));
    if (LoadPath(&r->cameraLine, name) != 0) return kCourseFailed;
  }
  if (c == 0 || c == 2 || c == 4) {
    for (int32_t i = 0; i < 2; ++i) {
      std::snprintf(name, sizeof name, "%s%02d.PAT", CoursePathNames[kPathNamePit], int(i));
      if (LoadPath(&r->pitLines[i], name) != 0) return kCourseFailed;
    }
  }
  return 0;
}

// Opens the pack, runs the steps, and closes it whatever happens.
int32_t FromPack(CourseRecord* r, const char* stem, int32_t (*const steps[2])(CourseRecord*)) {
  char path[64];
  // Stem "CCBIN" and course 3 give "CCBIN03.PAC" under the course directory.
  std::snprintf(path, sizeof path, "%s%s%02d.PAC", kCourseDir, stem, int(r->course));
  if (CurPack_Open(path) != 0) {
    platform::Printf("Course: %s cannot be opened\n", path);
    CurPack_Close();
    return kCourseFailed;
  }
  int32_t status = 0;
  // The first failing step ends the loop and its status is returned after the pack is closed. A
  // null step is skipped, which lets a pack have a single step.
  for (int i = 0; i < 2 && status == 0; ++i) {
    if (steps[i] != nullptr) status = steps[i](r);
  }
  CurPack_Close();
  return status;
}

// Poses one model at the record's frame: the animation update goes first, then the hierarchy, then
// the nodes are applied to the model. Changing that order would apply an outdated pose.
void Animate(ModelInstance* m, CourseRecord* r, bool restarts) {
  if (!HasMotion(m)) return;
  const int32_t result = RhmAnim_Update(m->animation, m->hierarchy, r->animFrame);
  RhmHrchy_Update(m->hierarchy);
  Model_ApplyNodes(m);
  // The counter is shared, so one wrapping ST prop restarts it for the others too, and props
  // handled later in the same pass are already posed at frame 0. FL props pass false and leave the
  // counter alone.
  if (restarts && result == kRhmAnimWrapped) r->animFrame = 0;
}

// The null test lets the passes ask about optional models that this course doesn't have.
bool Visible(ModelInstance* m) { return m != nullptr && Camera_ModelVisible(m); }

// Makes no visibility test of its own; the callers decide that first.
void DrawVisible(ModelInstance* m, int8_t program) {
  RhmVu1_SelectProgram(program);
  Model_Draw(m);
}

// The props of the window sections; `limit` window entries are looked at.
void DrawProps(CourseRecord* r, const int32_t* list, const bool* seen, int32_t count, int32_t limit,
               ModelInstance* const* props) {
  const CourseProps& table = CoursePropTable[r->twoScreens ? 1 : 0][r->course];
  for (int32_t w = 0; w < count && w < limit; ++w) {
    // Props have no box test here. They go with their section, so a culled main model hides its
    // props as well.
    if (!seen[w]) continue;
    for (int32_t k = 0; k < table.count; ++k) {
      // Several rows may name the same section, so the scan goes on after a match.
      if (table.sections[k] != list[w]) continue;
      ModelInstance* prop = props[table.stIndex[k]];
      // A prop without motion is not drawn, since program 7 is used here for animated models.
      if (HasMotion(prop)) DrawVisible(prop, 7);
    }
  }
}

// Which view draws what.
struct DrawPlan {
  bool clones;       // the second split-screen view: the instances
  bool layers;       // kerb layer pass
  bool tunnels;
  bool flProps;
  int32_t propLimit; // window entries whose props are drawn
};

// list and programs run in parallel: entry w is drawn with programs[w]. The main pass records in
// seen which sections passed the camera test, and the prop passes reuse that answer. A pass that
// changes the pixel test puts NormalTest back before the next one.
void DrawWindow(CourseRecord* r, const int32_t* list, const int8_t* programs, int32_t count,
                const DrawPlan& plan) {
  const int32_t c = r->course;
  // 1. Sky, writing no depth.
  RhmVu1_SelectProgram(10);
  SkyTest();
  // The sky is placed by its own matrix, which Course_SetSkyPosition moves along.
  Model_SetLocalWorld(r->skyMatrix);
  Model_Draw(plan.clones ? r->skyInstance : r->skyModel);
  NormalTest();
  // 2, 3. The main models.
  Mat4 identity;
  Mat4_Identity(identity);
  // Back to identity, or the sections would be drawn shifted by the sky's matrix.
  Model_SetLocalWorld(identity);
  bool seen[kCourseWindowMax] = {};
  for (int32_t w = 0; w < count; ++w) {
    CourseSection& sec = r->sections[list[w]];
    ModelInstance* m = plan.clones ? sec.mainInstance : sec.main;
    seen[w] = Visible(m);
    if (seen[w]) DrawVisible(m, programs[w]);
  }
  // 4. Translucent models.
  if (c == 0 || c == 2 || c == 4 || c == 5) {
    for (int32_t w = 0; w < count; ++w) {
      CourseSection& sec = r->sections[list[w]];
      ModelInstance* m = plan.clones ? sec.translucentInstance : sec.translucent;
      // Tested on its own and not through seen, so a translucent model can be drawn while its main
      // model is culled.
      if (Visible(m)) DrawVisible(m, 0);
    }
  }
  // 5. The kerb layer over the road.
  if (plan.layers) {
    LayerTest();
    for (int32_t w = 0; w < count; ++w) {
      // The table value is the section that holds the layer for this window entry, which need not
      // be the entry itself. Negative means none, and the upper check keeps the index inside the
      // loaded sections. The program still follows the window slot.
      const int32_t h = CourseKgSections[c][list[w]];
      if (h < 0 || h >= r->sectionCount) continue;
      ModelInstance* m = r->sections[h].layerKg;
      if (Visible(m)) DrawVisible(m, programs[w]);
    }
    NormalTest();
  }
  // 6. Tunnels.
  if (plan.tunnels && (c == 1 || c == 4)) {
    RhmVu1_SelectProgram(3);
    // Blending is on just for the tunnels and is switched off again before the props.
    RhmState_SetBlend(1);
    TunnelTest();
    for (int32_t w = 0; w < count; ++w) {
      ModelInstance* m = r->sections[list[w]].tunnel;
      if (Visible(m)) Model_Draw(m);
    }
    RhmState_SetBlend(0);
    NormalTest();
  }
  // 7. ST props.
  DrawProps(r, list, seen, count, plan.propLimit, plan.clones ? r->stInstances : r->stModels);
  // 8. FL props by the first prop section.
  if (plan.flProps && (c == 0 || c == 2 || c == 3)) {
    // All FL props hang on one section, the one in the first row of the one-screen prop table.
    // They appear when it is in the window and its main model was seen.
    const int32_t first = CoursePropTable[0][c].sections[0];
    for (int32_t w = 0; w < count; ++w) {
      if (list[w] != first || !seen[w]) continue;
      // Runs over every slot and not just flCount of them; unfilled slots are null and HasMotion
      // turns them away.
      for (int32_t i = 0; i < kCourseFlProps; ++i) {
        ModelInstance* m = r->flModels[i];
        if (HasMotion(m) && Visible(m)) DrawVisible(m, 7);
      }
    }
  }
}

}  // namespace

// Bad arguments return before the record is touched. A record that still holds a loaded course
// must go through Course_Free first, because the clearing below forgets its pointers.
int32_t Course_Init(CourseRecord* record, int32_t course, int32_t variant, int32_t twoScreens,
                    int32_t loadCameraPath) {
  if (record == nullptr || course < 0 || course >= kCourseCount || variant < 0 ||
      variant >= kCourseVariants) {
    return kCourseFailed;
  }
  std::memset(record, 0, sizeof *record);
  record->twoScreens = twoScreens;
  record->loadCameraPath = loadCameraPath;
  record->course = course;
  record->variant = variant;
  record->sectionCount = CourseSectionCounts[twoScreens ? 1 : 0][course];
  record->nearView = 0;
  // The clearing left the matrix all zero, which would collapse the sky to a point.
  Mat4_Identity(record->skyMatrix);
  return 0;
}

// Split screen runs both steps on one pack, while one screen opens the models pack and then the
// data pack, the second only if the first succeeded. On failure the parts already built stay in
// the record until Course_Free.
int32_t Course_Load(CourseRecord* record) {
  if (record == nullptr) return kCourseFailed;
  RhmTexMgr_SetDir(kCourseDir);
  static int32_t (*const kBoth[2])(CourseRecord*) = {LoadModels, LoadData};
  static int32_t (*const kModels[2])(CourseRecord*) = {LoadModels, nullptr};
  static int32_t (*const kData[2])(CourseRecord*) = {LoadData, nullptr};
  if (record->twoScreens) return FromPack(record, "CCDIV", kBoth);
  if (FromPack(record, "CCBIN", kModels) != 0) return kCourseFailed;
  return FromPack(record, "CC", kData);
}

// Must follow a successful Course_Load, since it clones loaded models. Layers, tunnels and FL
// props get no clone because the second view's plan leaves them out.
int32_t Course_CreateInstances(CourseRecord* record) {
  if (record == nullptr) return kCourseFailed;
  const int32_t c = record->course;
  const bool translucent = c == 0 || c == 2 || c == 4 || c == 5;
  for (int32_t s = 0; s < record->sectionCount; ++s) {
    CourseSection& sec = record->sections[s];
    if (Model_Clone(&sec.mainInstance, sec.main) != QDX_OK) return kCourseFailed;
    if (translucent && Model_Clone(&sec.translucentInstance, sec.translucent) != QDX_OK) return kCourseFailed;
  }
  for (int32_t i = 0; i < kCourseStProps; ++i) {
    if (Model_Clone(&record->stInstances[i], record->stModels[i]) != QDX_OK) return kCourseFailed;
  }
  if (Model_Clone(&record->skyInstance, record->skyModel) != QDX_OK) return kCourseFailed;
  return 0;
}

int32_t Course_CreateRenderTarget(CourseRecord* record) {
  if (record == nullptr) return kCourseFailed;
  // Starting from 0 makes the first Course_UpdateRenderTarget call draw, so the target is filled
  // at once.
  record->targetCounter = 0;
  if (RhmTex_Create(&record->renderTarget, kRhmPsmCt24, kCourseTargetSize, kCourseTargetSize,
                    nullptr, kRhmSurfTarget) != QDX_OK) {
    record->renderTarget = nullptr;
    return kCourseFailed;
  }
  RhmTex_LockTarget(record->renderTarget, 1);
  return 0;
}

void Course_FreeRenderTarget(CourseRecord* record) {
  if (record == nullptr || record->renderTarget == nullptr) return;
  // Undoes the lock taken at creation before the texture is released.
  RhmTex_LockTarget(record->renderTarget, 0);
  RhmTex_Release(record->renderTarget);
  record->renderTarget = nullptr;
}

void Course_UpdateRenderTarget(CourseRecord* record, RhmTexture* source, RhmTexture* depth,
                               int32_t width, int32_t height) {
  if (record == nullptr) return;
  const int32_t old = record->targetCounter;
  // The counter moves on even when there is no target. Drawing happens at old values 0, 5, 10 up
  // to 55, so 12 times in 60 calls.
  record->targetCounter = (old + 1) % 60;
  if (old % 5 != 0 || record->renderTarget == nullptr) return;
  RhmState_SetBlend(0);
  RhmTex_LockTarget(record->renderTarget, 1);
  RhmTex_Bind(record->renderTarget, 0);  // resident before it becomes the drawing target
  RhmTarget_Set(record->renderTarget, nullptr);
  RhmScreen_Clear(kTargetClear, 0, 1);
  RhmState_SetClamp(0, 0);
  // The target was set without a depth surface, so the sprite must neither depend on stored depth
  // nor write any.
  SkyTest();
  RhmTex_Bind(source, 1);
  // The whole width x height area is scaled into the 128 x 128 target.
  const RhmTexRect texels{0, 0, width, height};
  RhmDraw_Sprite(&texels, kTargetShade, 0, 0, kCourseTargetSize, kCourseTargetSize);
  RhmTarget_Reset();
  // The source was read as a texture above and now becomes the drawing target again, with its
  // depth surface, for whatever the caller draws next.
  RhmTarget_Set(source, depth);
  NormalTest();
}

void Course_BindRenderTarget(CourseRecord* record) {
  if (record == nullptr) return;
  RhmTex_LockTarget(record->renderTarget, 1);
  RhmTex_Bind(nullptr, 1);
}

void Course_Animate(CourseRecord* record) {
  if (record == nullptr) return;
  // Advances once per call for all props together, so calling this twice in a frame doubles their
  // speed.
  record->animFrame += 1;
  for (int32_t i = 0; i < kCourseStProps; ++i) Animate(record->stModels[i], record, true);
  const int32_t c = record->course;
  // The same courses as the FL pass in DrawWindow.
  if (!record->twoScreens && (c == 0 || c == 2 || c == 3)) {
    for (int32_t i = 0; i < kCourseFlProps; ++i) Animate(record->flModels[i], record, false);
  }
  if (record->twoScreens) {
    // The second view draws the clones, so they are posed as well.
    for (int32_t i = 0; i < kCourseStProps; ++i) Animate(record->stInstances[i], record, true);
  }
}

// The height is left alone and stays at the 0 of the identity matrix, so the sky doesn't rise or
// sink with the position.
void Course_SetSkyPosition(CourseRecord* record, const Vec4& position) {
  if (record == nullptr) return;
  record->skyMatrix.row[3].x = position.x;
  record->skyMatrix.row[3].z = position.z;
  record->skyMatrix.row[3].w = 1.0f;
}

// Entry 0 is the given section and the others lie ahead of or behind it, depending on direction
// and shape. The record must not be null.
int32_t Course_SectionWindow(const CourseRecord* record, int32_t section, int32_t shape,
                             int32_t reverse, int32_t out[kCourseWindowMax],
                             int8_t programs[kCourseWindowMax]) {
  const int32_t n = record->sectionCount;
  // Also keeps Wrap from dividing by zero.
  if (n <= 0) return 0;
  const int32_t a = section;
  if (record->nearView) {
    out[0] = Wrap(a, n);
    programs[0] = 3;
    if (record->course == 2) return 1;
    out[1] = Wrap(a + 1, n);
    programs[1] = 0;
    return 2;
  }
  int32_t steps[4];
  // Offsets from the current section, in slot order. The order matters because the slot decides
  // the program and because Course_Draw takes props from the first two slots only.
  if (reverse && shape == 2) {
    const int32_t s[4] = {0, 1, -1, -2};
    std::memcpy(steps, s, sizeof s);
  } else if (reverse) {
    const int32_t s[4] = {0, -1, -2, -3};
    std::memcpy(steps, s, sizeof s);
  } else if (shape != 0) {
    const int32_t s[4] = {0, 1, 2, 3};
    std::memcpy(steps, s, sizeof s);
  } else {
    const int32_t s[4] = {0, -1, 1, 2};
    std::memcpy(steps, s, sizeof s);
  }
  // The table's size must not exceed the four offsets above.
  const int32_t count = CourseWindowSizes[record->twoScreens ? 1 : 0];
  for (int32_t i = 0; i < count; ++i) {
    // With 12 sections, section 0, shape 0 and forward, the window begins 0, 11, 1, 2.
    out[i] = Wrap(a + steps[i], n);
    // Chosen by slot, not by distance: slot 0 gets program 3, slot 1 gets 0 and the rest get 1.
    programs[i] = i == 0 ? 3 : i == 1 ? 0 : 1;
  }
  return count;
}

void Course_DrawScreen(CourseRecord* record, int32_t section, int32_t shape, int32_t reverse,
                       int32_t screen) {
  if (screen == 0) Course_Draw(record, section, shape, reverse);
  if (screen == 1) Course_DrawSecondScreen(record, section, shape, reverse);
}

void Course_Draw(CourseRecord* record, int32_t section, int32_t shape, int32_t reverse) {
  if (record == nullptr) return;
  int32_t list[kCourseWindowMax];
  int8_t programs[kCourseWindowMax];
  const int32_t count = Course_SectionWindow(record, section, shape, reverse, list, programs);
  // Split screen loads no layers, tunnels or FL props, so these passes run for one screen only.
  const bool one = !record->twoScreens;
  DrawWindow(record, list, programs, count, DrawPlan{false, one, one, one, 2});
}

void Course_DrawSecondScreen(CourseRecord* record, int32_t section, int32_t shape, int32_t reverse) {
  if (record == nullptr) return;
  int32_t list[kCourseWindowMax];
  int8_t programs[kCourseWindowMax];
  const int32_t count = Course_SectionWindow(record, section, shape, reverse, list, programs);
  // Draws the clones, and takes props from the whole window where the first view stops after two
  // entries.
  DrawWindow(record, list, programs, count, DrawPlan{true, false, false, false, kCourseWindowMax});
}

// The window is built around the camera spot's section, not the car's. Section 5 of 12 gives 5, 6,
// 4 going forward and 5, 4, 6 otherwise. Tunnels are left out.
void Course_DrawReplay(CourseRecord* record, int32_t cameraIndex, int32_t forward) {
  if (record == nullptr) return;
  const int32_t a = Course_CamSpotSection(record, cameraIndex);
  const int32_t n = record->sectionCount;
  if (a < 0 || n <= 0) return;
  int32_t list[kCourseWindowMax];
  int8_t programs[kCourseWindowMax] = {3, 0, 1, 1};
  int32_t count = 3;
  list[0] = a;
  list[1] = Wrap(forward ? a + 1 : a - 1, n);
  list[2] = Wrap(forward ? a - 1 : a + 1, n);
  // One section alone here, whereas Course_SectionWindow keeps a second one outside course 2.
  if (record->nearView) count = 1;
  const bool one = !record->twoScreens;
  DrawWindow(record, list, programs, count, DrawPlan{false, one, false, one, 2});
}

// first and second must be valid pointers, while distance may be null. distance is written only
// when a spot is accepted, so on failure the caller still has its old value.
void Course_FindCamSpot(const CourseRecord* record, const Vec4& position, int32_t section,
                        int32_t* first, int32_t* second, float* distance) {
  *first = *second = -1;
  if (record == nullptr) return;
  const CourseCamSpots& table = CourseCamSpotTable[record->course];
  for (int32_t i = 0; i < table.count; ++i) {
    const CourseCamSpot& spot = table.spots[i];
    if (spot.section != section) continue;
    Vec4 p;
    if (Path_GetPoint(record->cameraLine, &p, spot.first) == nullptr) return;
    Vec4 d;
    Vu0_Sub(d, position, p);
    const float squared = Vu0_Dot(d, d);
    if (squared < kCamSpotFar) {
      *first = spot.first;
      *second = spot.second;
      if (distance != nullptr) *distance = squared;
    }
    // The first spot of the section decides; a second one is not tried even if this one is too far
    // away.
    return;
  }
}

int32_t Course_CamSpotSection(const CourseRecord* record, int32_t cameraIndex) {
  // Negative indices are refused up front, because -1 / 2 is 0 in C++ and would pass for spot 0.
  if (record == nullptr || cameraIndex < 0) return -1;
  const CourseCamSpots& table = CourseCamSpotTable[record->course];
  // Two camera indices share a spot: 6 and 7 both give spot 3.
  const int32_t spot = cameraIndex / 2;
  return spot < table.count ? table.spots[spot].section : -1;
}

void Course_GetSpecialSections(const CourseRecord* record, int32_t* a, int32_t* b) {
  const bool special = record != nullptr && record->course == 2;
  *a = special ? 7 : -1;
  *b = special ? 13 : -1;
}

void Course_GetPathLength(const CourseRecord* record, float* length) {
  *length = record != nullptr && record->normalLine != nullptr ? record->normalLine->totalLength : 0.0f;
}

void Course_GetColorGrade(const CourseRecord* record, float offset[4], float factor[4]) {
  // The row is the variant and the column comes from the course through CourseGradeColumn;
  // Course_GetAlphaOffset uses the same pair, so both tables must keep that layout.
  const CourseGrade& g = CourseColourGrade[record->variant][CourseGradeColumn(record->course)];
  std::memcpy(offset, g.offset, sizeof g.offset);
  std::memcpy(factor, g.factor, sizeof g.factor);
}

void Course_GetAlphaOffset(const CourseRecord* record, float offset[4]) {
  std::memcpy(offset, CourseAlphaOffset[record->variant][CourseGradeColumn(record->course)],
              4 * sizeof(float));
}

namespace {

// Nulls the slot after the free, so the record keeps no pointer to a freed model.
void FreeModel(ModelInstance** m) {
  Model_Free(*m);
  *m = nullptr;
}

void FreePath(PathLine** line) {
  Path_Free(*line);
  *line = nullptr;
}

}  // namespace

int32_t Course_Free(CourseRecord* record) {
  if (record == nullptr) return 0;
  // Clones go before the models they share data with.
  for (int32_t s = 0; s < kCourseMaxSections; ++s) {
    CourseSection& sec = record->sections[s];
    FreeModel(&sec.mainInstance);
    FreeModel(&sec.translucentInstance);
  }
  // Counts down because on split-screen course 2 section 6 is a clone of section 4 and has to go
  // before it.
  for (int32_t s = kCourseMaxSections - 1; s >= 0; --s) {
    CourseSection& sec = record->sections[s];
    FreeModel(&sec.main);
    FreeModel(&sec.translucent);
    FreeModel(&sec.layerKg);
    FreeModel(&sec.layerSh);
    FreeModel(&sec.tunnel);
  }
  FreePath(&record->dirLine);
  FreePath(&record->normalLine);
  FreePath(&record->returnLine);
  FreePath(&record->pitLines[0]);
  FreePath(&record->pitLines[1]);
  FreePath(&record->cameraLine);
  record->animFrame = 0;
  for (int32_t i = 0; i < kCourseStProps; ++i) {
    // The clone goes before its model here too.
    FreeModel(&record->stInstances[i]);
    FreeModel(&record->stModels[i]);
  }
  for (int32_t i = 0; i < kCourseFlProps; ++i) FreeModel(&record->flModels[i]);
  FreeModel(&record->skyInstance);
  FreeModel(&record->skyModel);
  for (int32_t s = 0; s < kCourseMaxSections; ++s) {
    RhmQcp_Free(record->grids[s].gridAt);
    RhmQcp_Free(record->grids[s].gridKb);
    record->grids[s] = CourseGrids{nullptr, nullptr};
  }
  const int32_t status = Model_Free(record->checkModel);
  record->checkModel = nullptr;
  return status;
}
