// The front end's 3D parts: a few models shown over or inside the 2D screens (the title's
// spinning logo, the course select's pedal and steering wheel, the course models, the turning
// car on its mirror floor, and the game-over, goal, next-stage and time-over models that fly in
// at the end of a race).
//
// Four global slots, each bound to one row of a fixed table of twelve classes; a class is four
// routines (create, draw, update, release). A scene calls myCF_3D_SetupView, binds classes to
// slots with myCF_3D_SetSlot, switches slots on and off with myCF_3D_SetShown, calls
// myCF_3D_UpdateAll once a frame and myCF_3D_DrawAll with a pass number where it wants the
// models drawn, and myCF_3D_ReleaseAll on leaving. Main loop only.
//
// Models come from the SYUHEN directory through the front end's load wrappers (myModelLoad,
// myTM2Load); a part whose model failed to load keeps a null model and draws nothing.
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"

struct ModelInstance;
struct RhmTexture;

// One model of a slot.
struct myCF_3D_Part {
  int32_t pass;          // the draw pass it is drawn in; 1 after creation, 0 hidden
  ModelInstance* model;  // null when the load failed
  float timer;           // frames of the approach classes
  Vec4 position;         // the start or fixed position
  int8_t program;        // VU1 microprogram
  int8_t blend;          // RHM blend mode
  int32_t drawRequest;   // set by the update, cleared by the draw
  int8_t testMode;       // 0 overlay, 1 or 2 alpha-and-depth tested, other: TEST left alone
  int8_t kind;           // the create's kind argument
  Mat4 localWorld;       // rows as vectors, row 3 the translation
};

struct myCF_3D_Slot;

// One row of the class table.
struct myCF_3D_Class {
  void (*create)(myCF_3D_Slot* slot, int32_t shown, int32_t kind);
  int32_t (*draw)(myCF_3D_Slot* slot, int32_t pass);
  void (*update)(myCF_3D_Slot* slot);
  int32_t (*release)(myCF_3D_Slot* slot);
};

struct myCF_3D_Slot {
  float angle;  // turntable angle in [-pi, pi]; kept when the slot is bound again
  int32_t shown;  // 0: neither updated nor drawn
  // The camera block handed to RhmView_SetCamera: the eye's frame (side, up, viewing direction,
  // eye position), from which the view derives the world-to-camera matrix.
  Mat4 camera;
  uint32_t partCount;
  myCF_3D_Part* parts;
  int32_t textureCount;
  RhmTexture** textures;
  int32_t (*draw)(myCF_3D_Slot* slot, int32_t pass);
  void (*update)(myCF_3D_Slot* slot);
  int32_t (*release)(myCF_3D_Slot* slot);
};

constexpr int32_t kMyCF3DSlots = 4;
constexpr int32_t kMyCF3DClasses = 12;

// The class rows.
enum myCF_3D_ClassRow : int32_t {
  kMyCF3D_Orin = 0,  // the maker logo
  kMyCF3D_Empty1 = 1,
  kMyCF3D_Empty2 = 2,
  kMyCF3D_Gameover = 3,
  kMyCF3D_Goal = 4,
  kMyCF3D_SelectCourse = 5,
  kMyCF3D_SelectCar = 6,
  kMyCF3D_Accel = 7,
  kMyCF3D_Hundle = 8,
  kMyCF3D_NextStage = 9,
  kMyCF3D_Congra = 10,  // no scene binds it
  kMyCF3D_Timeover = 11,
};

extern const myCF_3D_Class myCF_3D_Classes[kMyCF3DClasses];
// The four slots (zero at program start).
extern myCF_3D_Slot myCF_3D_Slots[kMyCF3DSlots];

// ---- The framework -----------------------------------------------------------------------------

// Releases the slot's class, then binds the class row to it (rows outside 0..11 and slots
// outside 0..3 do nothing).
void myCF_3D_SetSlot(int32_t row, int32_t slot, int32_t shown, int32_t kind);
// shown := shown; no textures; the row's draw, update and release copied in; the row's create.
// 1.
int32_t myCF_3D_InitSlot(myCF_3D_Slot* slot, int32_t row, int32_t shown, int32_t kind);
// The slot's release result; 1 for a null slot or one never bound.
int32_t myCF_3D_ReleaseSlot(myCF_3D_Slot* slot);
// The slot's update or draw, only when the slot has that routine, parts, and is shown.
void myCF_3D_UpdateSlot(myCF_3D_Slot* slot);
void myCF_3D_DrawSlot(myCF_3D_Slot* slot, int32_t pass);
int32_t myCF_3D_GetShown(int32_t slot);  // 0 for a slot outside 0..3
void myCF_3D_SetShown(int32_t slot, int32_t value);
// Slots 0..3 in order.
void myCF_3D_UpdateAll();
// The view-screen matrix, every slot's draw of the pass, then the overlay TEST again.
void myCF_3D_DrawAll(int32_t pass);
void myCF_3D_ReleaseAll();
// The view-screen matrix for the current scene: race side, car select, course records view or
// any other screen.
void myCF_3D_SetupView();
// The module's view-screen matrix (what myCF_3D_DrawAll hands to the view).
const Mat4& myCF_3D_ViewScreen();
// The car select's material colours and three lights.
void myCF_3D_SetCarSelectLights();

// ---- What the classes share --------------------------------------------------------------------

// Loads the part's model from the disc file `path` (no texture of its own) and gives the part
// its start values: pass 1, timer 0, position 0, program 1, blend 0, no draw request, testMode
// -1, the kind, localWorld identity.
void myCF_3D_CreatePart(myCF_3D_Part* part, const char* path, int32_t kind);
// The shared class draw: the slot's camera, then each requested part of the pass. 1.
int32_t myCF_3D_DrawParts(myCF_3D_Slot* slot, int32_t pass);
// The shared class release: textures and models freed, their arrays freed. 1 (also for null).
int32_t myCF_3D_ReleaseParts(myCF_3D_Slot* slot);
// Every vertex colour of every part of the model := the colour bytes as floats (0..255).
void myCF_3D_SetModelColour(ModelInstance* model, const uint8_t colour[4]);

// Module state the classes keep between bindings: the Accel animation frame and status, the
// Hundle steering angle.
struct myCF_3D_ModuleState {
  int32_t accelFrame;
  int32_t accelStatus;
  float hundleAngle;
};
extern myCF_3D_ModuleState myCF_3D_State;

// The approach classes' flight time in frames.
constexpr float kMyCF3DApproachFrames = 300.0f;
// The directory the classes' models and textures come from.
extern const char* const kMyCF3DDir;  // "cdrom0:\ZEPT\DATA\SYUHEN\"
