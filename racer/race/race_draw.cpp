/*
 * Renders a race frame into the colour and depth targets, then stretches the colour target over
 * the display. The handlers read RaceDraw and call through RaceDrawLinks, so both must be filled
 * before the first draw. The single view and the replay share their start, car and copy steps and
 * differ in how the course is drawn; the split screen clears once and then draws each half through
 * its own viewport and camera. The course goes first because DrawCars takes part of the finished
 * picture for the course's render target.
 */
#include "racer/race/race_draw.h"

#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/race/camera.h"

RaceDrawState RaceDraw;
RaceDrawLinkTable RaceDrawLinks;

namespace {

constexpr int32_t kTargetWidth = 320, kTargetHeight = 448;
constexpr int32_t kFieldWidth = 640, kFieldHeight = 224;
constexpr int32_t kCopyRows = 112;  // what the course render target takes of the frame

const uint8_t kNeutral[4] = {128, 128, 128, 128};
// Split-screen viewports on the target (x, y, width, height).
const int32_t kViewports[2][4] = {{0, 0, 320, 224}, {0, 224, 320, 224}};

void NormalState() {
  RhmState_SetClamp(0, 0);
  RhmState_SetBlend(0);
  RhmState_SetTest(1, 5, 0x80, 0, 0, 0, 2);
}

// Both targets locked and bound, drawing into them, cleared with the course's colour.
void StartTargets() {
  const RaceDrawState& r = RaceDraw;
  RhmTex_LockTarget(r.colourTarget, 1);
  RhmTex_LockTarget(r.depthTarget, 1);
  RhmTex_Bind(r.colourTarget, 0);
  RhmTex_Bind(r.depthTarget, 0);
  RhmTex_Bind(nullptr, 1);
  RhmTarget_Set(r.colourTarget, r.depthTarget);
  // Without a course, the clear uses course 0's colour.
  RhmScreen_Clear(Race_ClearColour(r.course != nullptr ? r.course->course : 0), 0, 3);
}

void CommonStart() {
  RhmState_SetShading(0);
  NormalState();
  Camera_ApplyCurrent();
  StartTargets();
  Vec4 eye;
  Camera_GetPosition(Camera_GetCurrent(), &eye);
  // The sky is moved to the eye each frame, so driving does not bring it closer.
  Course_SetSkyPosition(RaceDraw.course, eye);
}

// After the course: render target, cars and what stands beside them.
void DrawCars(const RaceDrawPlayer& player, int32_t a, int32_t b) {
  RaceDrawState& r = RaceDraw;
  CourseRecord* course = r.course;
  Course_UpdateRenderTarget(course, r.colourTarget, r.depthTarget, kTargetWidth, kCopyRows);
  ModelInstance* main = nullptr;
  // A section outside the course leaves main null, and the null is passed on to car_environment.
  if (course != nullptr && player.section >= 0 && player.section < course->sectionCount) {
    main = course->sections[player.section].main;
  }
  RaceDrawLinks.car_environment(r.carModels, r.colourTarget, r.depthTarget, main);
  RaceDrawLinks.car_draw_trails(r.carModels);
  RaceDrawLinks.car_set_course_target(r.carModels, course != nullptr ? course->renderTarget : nullptr);
  RaceDrawLinks.car_draw(r.carModels, course != nullptr ? course->sectionCount : 0, a, b);
  Course_BindRenderTarget(course);
  // With no course, c is -1, which matches none of the pit courses below.
  const int32_t c = course != nullptr ? course->course : -1;
  if ((c == 0 || c == 2 || c == 4) && r.pit != nullptr) RaceDrawLinks.pit_draw_crew(r.pit);
  if (r.raceType == 0 && c == 2 && r.companion != nullptr) RaceDrawLinks.pit_draw_companion(r.companion);
  if (r.raceType == 0 || r.raceType == 1 || r.raceType == 3 || r.raceType == 4) {
    RaceDrawLinks.signal_draw(r.signal);
  }
}

// The colour target widened onto the display buffer.
void CopyToScreen() {
  const RaceDrawState& r = RaceDraw;
  RhmTex_Bind(nullptr, 1);
  // Drawing must leave the target before the sprite reads it as a texture.
  RhmTarget_Reset();
  RhmState_SetClamp(1, 1);
  RhmTex_Bind(nullptr, 1);
  RhmTex_Bind(r.colourTarget, 1);
  RhmState_SetTest(1, 0, 0, 1, 0, 0, 1);
  RhmState_SetBlend(0);
  const RhmTexRect texels{0, 0, kTargetWidth, kTargetHeight};
  // The 320 x 448 texels land on 640 x 224 pixels: each column is doubled, and two rows fall on
  // each output row.
  RhmDraw_Sprite(&texels, kNeutral, 0.0f, 0.25f, float(kFieldWidth), float(kFieldHeight));
  RhmState_SetClamp(0, 0);
  RhmTex_LockTarget(r.colourTarget, 1);
  RhmTex_LockTarget(r.depthTarget, 1);
  RhmTex_Bind(nullptr, 1);
  RhmState_SetShading(1);
}

int32_t SectionCount() { return RaceDraw.course != nullptr ? RaceDraw.course->sectionCount : 0; }

}  // namespace

const uint8_t* Race_ClearColour(int32_t course) {
  // An index out of range falls back to entry 0, so the returned pointer is valid for any
  // argument.
  if (course < 0 || course >= kCourseCount) course = 0;
  return CourseClearColours[course];
}

void Race_Draw(int) {
  RaceDrawState& r = RaceDraw;
  const RaceDrawPlayer& p = r.players[0];
  // Of the pit states 0 (start), 1 (running) and 2 (idle), only 1 has bit 0 set, so nearView is 1
  // just while a stop runs.
  if (r.pit != nullptr && r.course != nullptr) r.course->nearView = RaceDrawLinks.pit_state(r.pit) & 1;
  int32_t a = -1, b = -1;
  Course_GetSpecialSections(r.course, &a, &b);
  CommonStart();
  Course_Draw(r.course, p.section, p.sectionEntry, p.reverse);
  RaceDrawLinks.draw_map_obj(p.section, SectionCount(), p.reverse, 0);
  DrawCars(p, a, b);
  CopyToScreen();
}

void Race_DrawSplit(int) {
  RaceDrawState& r = RaceDraw;
  // Both halves share the targets, so they are cleared once, ahead of the loop.
  StartTargets();
  RhmScreenInfo kept;
  // The viewport is kept here and put back before CopyToScreen, whose sprite must cover the whole
  // field and not just the lower half set last.
  RhmScreen_GetInfo(&kept);
  RhmState_SetShading(0);
  for (int32_t screen = 0; screen < 2; ++screen) {
    const RaceDrawPlayer& p = r.players[screen];
    const int32_t* v = kViewports[screen];
    RhmScreen_SetViewport(v[0], v[1], v[2], v[3]);
    NormalState();
    Camera_SetCurrent(screen);
    Camera_Apply(screen);
    Vec4 eye;
    Camera_GetPosition(screen, &eye);
    Course_SetSkyPosition(r.course, eye);
    Course_DrawScreen(r.course, p.section, p.sectionEntry, p.reverse, screen);
    RaceDrawLinks.draw_map_obj(p.section, SectionCount(), p.reverse, screen);
    RaceDrawLinks.car_draw_trails_split(r.carModels, screen);
    RaceDrawLinks.car_draw_split(r.carModels, screen);
  }
  RhmState_SetShading(1);
  RhmScreen_SetViewport(kept.viewportX, kept.viewportY, kept.viewportWidth, kept.viewportHeight);
  CopyToScreen();
}

void Race_DrawReplay(int) {
  RaceDrawState& r = RaceDraw;
  const RaceDrawPlayer& p = r.players[0];
  int32_t a = -1, b = -1;
  Course_GetSpecialSections(r.course, &a, &b);
  CommonStart();
  // Mode 1 draws from the car's section as the race does. Mode 0 draws from the trackside camera,
  // so the map objects take the section of the camera spot instead of the car's. Another mode
  // draws no course, but the cars still follow.
  if (p.replayMode == 1) {
    Course_Draw(r.course, p.section, p.sectionEntry, p.reverse);
    RaceDrawLinks.draw_map_obj(p.section, SectionCount(), p.reverse, 0);
  } else if (p.replayMode == 0) {
    Course_DrawReplay(r.course, p.replayCamera, p.replayForward);
    RaceDrawLinks.draw_map_obj(Course_CamSpotSection(r.course, p.replayCamera), SectionCount(), p.reverse, 0);
  }
  DrawCars(p, a, b);
  CopyToScreen();
}
