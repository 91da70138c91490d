// The course of a race: its sections (main model, optional translucent, kerb, shadow and tunnel
// layers, ground and wall grids), the animated props, the sky, the path lines, the lap-line
// model, the lighting variant that grades every model's vertex colours, the replay camera
// spots, and in one-screen races a small render target refreshed from the frame.
//
// The course is read from the packs under "cdrom0:\ZEPT\DATA\COURSE\": one screen "CCBIN<cc>.PAC"
// (models) and "CC<cc>.PAC" (data), split screen "CCDIV<cc>.PAC" (both). Only a window of
// sections around the current one is drawn, each section only when the current race camera can
// see it. Results are 0 or kCourseFailed.
#pragma once

#include <cstdint>

#include "racer/data/course_tables.h"
#include "racer/qdx/rhm/rhm_qcp.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/race/model_layer.h"
#include "racer/race/pathline.h"

constexpr int32_t kCourseFailed = int32_t(0x80000000u);
constexpr int32_t kCourseTargetSize = 128;

struct CourseSection {
  ModelInstance* main;         // "%02d.BIN"
  ModelInstance* translucent;  // "TR%02d.BIN"
  ModelInstance* layerKg;      // "CCKG%02d.BIN"
  ModelInstance* layerSh;      // "CCSH%02d.BIN"
  ModelInstance* tunnel;       // "TUN%02d.BIN"
  ModelInstance* mainInstance;
  ModelInstance* translucentInstance;
};

struct CourseGrids {
  RhmQcpGrid* gridAt;  // ground
  RhmQcpGrid* gridKb;  // walls
};

struct CourseRecord {
  int32_t twoScreens;
  int32_t loadCameraPath;
  int32_t course;
  int32_t sectionCount;
  int32_t targetCounter;  // 0..59
  RhmTexture* renderTarget;
  CourseSection sections[kCourseMaxSections];
  ModelInstance* stModels[kCourseStProps];
  ModelInstance* stInstances[kCourseStProps];
  ModelInstance* flModels[kCourseFlProps];
  int32_t animFrame;
  int32_t flCount;
  CourseGrids grids[kCourseMaxSections];
  PathLine* dirLine;
  PathLine* normalLine;
  PathLine* returnLine;
  PathLine* pitLines[2];
  PathLine* cameraLine;
  ModelInstance* checkModel;  // "CHK.BIN": the lap lines
  int32_t nearView;           // draw only the current section (and the next, except on course 2)
  int32_t variant;            // lighting variant 0..3
  ModelInstance* skyModel;
  ModelInstance* skyInstance;
  Mat4 skyMatrix;             // follows the camera in x and z
};

// Clears the record and sets it up for the course and screen mode. kCourseFailed for a course
// outside 0..5 or a variant outside 0..3.
int32_t Course_Init(CourseRecord* record, int32_t course, int32_t variant, int32_t twoScreens,
                    int32_t loadCameraPath);
// Every pack, model, grid and path. A pack that does not open or any model or path that fails
// stops the load (the current pack closed) with kCourseFailed; a missing grid stays null and a
// missing "CHK.BIN" leaves no lap-line model.
int32_t Course_Load(CourseRecord* record);
// The clones: every section's main, the translucent ones (courses 0, 2, 4, 5), the ST props and
// the sky.
int32_t Course_CreateInstances(CourseRecord* record);
// The 128 x 128 render target, locked in GS memory (one-screen races).
int32_t Course_CreateRenderTarget(CourseRecord* record);
void Course_FreeRenderTarget(CourseRecord* record);
// Every fifth frame: the source texture's (width x height) top-left part drawn darkened over
// the whole target; drawing then goes back to the source texture and its depth surface.
void Course_UpdateRenderTarget(CourseRecord* record, RhmTexture* source, RhmTexture* depth,
                               int32_t width, int32_t height);
void Course_BindRenderTarget(CourseRecord* record);
// The per-frame prop animation.
void Course_Animate(CourseRecord* record);
// The sky's translation follows the position in x and z.
void Course_SetSkyPosition(CourseRecord* record, const Vec4& position);

// The window of sections drawn around `section` with their microprograms; returns how many.
int32_t Course_SectionWindow(const CourseRecord* record, int32_t section, int32_t shape,
                             int32_t reverse, int32_t out[kCourseWindowMax],
                             int8_t programs[kCourseWindowMax]);
// Screen 0: Course_Draw, 1: Course_DrawSecondScreen, others nothing.
void Course_DrawScreen(CourseRecord* record, int32_t section, int32_t shape, int32_t reverse,
                       int32_t screen);
void Course_Draw(CourseRecord* record, int32_t section, int32_t shape, int32_t reverse);
void Course_DrawSecondScreen(CourseRecord* record, int32_t section, int32_t shape, int32_t reverse);
// The view of replay camera spot (index / 2).
void Course_DrawReplay(CourseRecord* record, int32_t cameraIndex, int32_t forward);

// The first spot of the section: its two camera-path points, and the squared distance from the
// position to the first one, when that is below 1e11; else both points -1.
void Course_FindCamSpot(const CourseRecord* record, const Vec4& position, int32_t section,
                        int32_t* first, int32_t* second, float* distance);
// The section of spot (index / 2); -1 for an index outside the course's spots.
int32_t Course_CamSpotSection(const CourseRecord* record, int32_t cameraIndex);
void Course_GetSpecialSections(const CourseRecord* record, int32_t* a, int32_t* b);
void Course_GetPathLength(const CourseRecord* record, float* length);
void Course_GetColorGrade(const CourseRecord* record, float offset[4], float factor[4]);
void Course_GetAlphaOffset(const CourseRecord* record, float offset[4]);
// Frees every model, clone, path and grid; the status of the last model free ("CHK.BIN").
int32_t Course_Free(CourseRecord* record);
