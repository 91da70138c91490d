/*
 * Runs the gallery as a small state machine, one step a frame from RunGallery: set-up, running,
 * fade, then back to the title. GalleryUpdate moves the cursor and the view, and ChooseEntry turns
 * the chosen line into a row, frees the old kind and hands GalleryKindLoader to the loader. While
 * LoaderBusy is set, list input, leaving and the drawing of the creature wait, but turning and
 * zooming go on. The drawing works in layers, with the view first, the panels over it and the
 * cursor model last. Finds made in play are collected in GalleryRunMask and reach the list through
 * the save record.
 */
#include "shooter/frontend/gallery.h"

#include "platform/core/machine.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/startup/frameloop.h"
#include "shooter/core/world/camera.h"
#include "shooter/data/shop_tables.h"
#include "shooter/frontend/challenge_hub.h"
#include "shooter/frontend/equip_menu.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/frontend/shelf.h"
#include "shooter/frontend/shop.h"
#include "shooter/frontend/title.h"
#include "shooter/kinds/base_routines.h"
#include "shooter/kinds/boss008.h"
#include "shooter/kinds/boss_frame.h"
#include "shooter/kinds/kind_routines.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"

int32_t GalleryCursorRow;
int32_t GalleryScroll;
int32_t GalleryRow = -1;
int32_t GalleryVariant;
uint64_t GallerySeenMask;
float GalleryZoom, GalleryZoomMax, GalleryZoomMin;
int32_t GalleryYaw;
int32_t GalleryRepeat;
int32_t GallerySoundGate;
uint64_t GalleryRunMask;
uint32_t GalleryKindTexBase;

namespace {

constexpr uint32_t kGalleryClearColour = 0x70d840u;
constexpr uint32_t kViewClearColour = 0xd2ffffu;
constexpr int kLoadingSe = 30, kMoveSe = 25;
constexpr int kSoundGate = 10, kRepeatFrames = 10;
constexpr int kShopCursorModel = 18;
constexpr int kTurn = 0x10000, kYawStep = 0x100;
constexpr float kZoomStep = 10.0f;
constexpr int kFirstBossRow = 46;
constexpr int kHeadRow = 53;
constexpr uint32_t kEvilWingsLabBit = 0x200;
// The rows whose kinds do not think in the gallery.
constexpr int kStillRows[7] = {10, 11, 14, 24, 27, 33, 34};

// Row 0 is the ship, so "nothing shown" has to be -1.
[[maybe_unused]] const int g_resetHook = platform::AddResetHook([] {
  GalleryCursorRow = GalleryScroll = GalleryVariant = GalleryYaw = 0;
  GalleryRepeat = GallerySoundGate = 0;
  GalleryRow = -1;
  GallerySeenMask = GalleryRunMask = 0;
  GalleryZoom = GalleryZoomMax = GalleryZoomMin = 0.0f;
  GalleryKindTexBase = 0;
});

bool Held(uint16_t bits) { return (GamePads[0].current & bits) != 0; }
bool Pressed(uint16_t bits) { return (GamePads[0].pressed & bits) != 0; }
bool Released(uint16_t bits) { return (GamePads[0].released & bits) != 0; }
bool Loading() { return LoaderBusy != 0; }
// The range test comes first because shifting a 64-bit mask by 64 or more, or by a negative count,
// is undefined.
bool Seen(int entry) { return entry >= 0 && entry < 64 && ((GallerySeenMask >> entry) & 1u) != 0; }

void Sound(int number) { HubLinks.playSe(number, 0); }

void UnloadRow(int row) {
  if (const GalleryKindRoutines* r = GalleryKindRow(row)) r->unload();
}

// The groups go first, while the kind they belong to is still loaded.
void FreeShownKind(int row) {
  FreeAllEnemyGroups();
  UnloadRow(row);
}

// One line up or down, wrapping from the first entry to the last and back.
void MoveUp() {
  if (GalleryCursorRow > 0) {
    --GalleryCursorRow;
  } else if (GalleryScroll > 0) {
    --GalleryScroll;
  } else {
    GalleryCursorRow = kGalleryLines - 1;
    GalleryScroll = kGalleryScrollMax;
  }
}

void MoveDown() {
  if (GalleryCursorRow < kGalleryLines - 1) {
    ++GalleryCursorRow;
  } else if (GalleryScroll < kGalleryScrollMax) {
    ++GalleryScroll;
  } else {
    GalleryCursorRow = GalleryScroll = 0;
  }
}

// Up and Down: a move at once and then every tenth frame held, each with the move sound (at
// most one every ten frames).
void StepListKeys() {
  // GalleryRepeat is the frame count within a held key: a step happens at 0, and the count is back
  // at 0 ten frames later. The sound gate, set to 10 here and counted down in StepShipKeys,
  // reaches 0 in the same frame, so sound and step stay together. Releasing the key zeroes the
  // count, so the next press acts at once.
  const auto move = [](void (*step)()) {
    if (GallerySoundGate == 0) {
      Sound(kMoveSe);
      GallerySoundGate = kSoundGate;
    }
    if (GalleryRepeat == 0) step();
    GalleryRepeat = (GalleryRepeat + 1) % kRepeatFrames;
  };
  if (Held(kPadUp)) move(MoveUp);
  else if (Released(kPadUp)) GalleryRepeat = 0;
  else if (Held(kPadDown)) move(MoveDown);
  else if (Released(kPadDown)) GalleryRepeat = 0;
}

// Right and Left: once a press, the ship's engine and its extra hierarchy.
void StepShipKeys() {
  // This is where the gate that StepListKeys sets is counted down, so GalleryUpdate must call
  // both. Right and Left are ignored until it reaches 0.
  if (GallerySoundGate > 0) {
    --GallerySoundGate;
    return;
  }
  if (Held(kPadRight) && GalleryRepeat == 0) {
    // Shared with the list keys; here it is only a latch that blocks further changes until the key
    // is released.
    GalleryRepeat = 1;
    // The engine number runs 0-4, or 0-5 once the lab bit for EVIL WINGS is set, and wraps to 0
    // after the last.
    const int engines = (GameSave.LabPurchaseMask & kEvilWingsLabBit) != 0 ? 6 : 5;
    Ship.engine = Ship.engine + 1 >= engines ? 0 : Ship.engine + 1;
  } else if (Released(kPadRight)) {
    GalleryRepeat = 0;
  } else if (Held(kPadLeft) && GalleryRepeat == 0) {
    GalleryRepeat = 1;
    Ship.landed = Ship.landed == 0 ? 1 : 0;
  } else if (Released(kPadLeft)) {
    GalleryRepeat = 0;
  }
}

// A full turn takes 0x10000 / 0x100 = 256 frames. Turning left stores 0x10000 instead of 0, which
// is the same direction, so the yaw stays within 0 to 0x10000.
void StepTurnAndZoom() {
  if (Held(kPadR1)) {
    GalleryYaw += kYawStep;
    if (GalleryYaw >= kTurn) GalleryYaw -= kTurn;
  } else if (Held(kPadL1)) {
    GalleryYaw -= kYawStep;
    if (GalleryYaw <= 0) GalleryYaw += kTurn;
  }
  // The zoom limits belong to a row, so without one there is nothing to clamp against.
  if (GalleryRow < 0) return;
  if (Held(kPadR2)) {
    GalleryZoom = GalleryZoom + kZoomStep > GalleryZoomMax ? GalleryZoomMax : GalleryZoom + kZoomStep;
  } else if (Held(kPadL2)) {
    GalleryZoom = GalleryZoom - kZoomStep < GalleryZoomMin ? GalleryZoomMin : GalleryZoom - kZoomStep;
  }
}

// Runs only while the loader is idle. An unseen entry gives row -1, which empties the view. Rows
// -1 and 0 load nothing and only free the previous kind.
void ChooseEntry() {
  const int previous = GalleryRow;
  const int entry = GalleryCursorRow + GalleryScroll;
  GalleryRow = Seen(entry) ? GalleryEntryRow(entry, &GalleryVariant) : -1;
  GalleryZoom = 0.0f;
  GalleryYaw = 0;
  if (GalleryRow >= 0 && GalleryRow < kGalleryRows) {
    GalleryZoomMax = GalleryZoomLimits[GalleryRow].max;
    GalleryZoomMin = GalleryZoomLimits[GalleryRow].min;
  }
  if (GalleryRow <= 0 && previous > 0) FreeShownKind(previous);
  // Entries 57 and 58 share row 53, so going from one to the other changes GalleryVariant without
  // a reload. For a new row the old kind must be freed first, because each kind's textures are
  // loaded at the same address; GalleryRow is already set, as the loader body reads it.
  if (GalleryRow > 0 && GalleryRow != previous) {
    if (previous > 0) FreeShownKind(previous);
    RunLoaderBody(GalleryKindLoader);
  }
}

// A gallery frame piece: the order of the shared sprite routine's last two arguments.
void Sprite(int texture, float x, float y, float depth, float sx, float sy, float u0, float u1,
            float v0, float v1, int32_t rotation, uint32_t flags) {
  DrawSpriteAt(texture, x, y, depth, sx, sy, u0, u1, v0, v1, flags, rotation);
}

void Text(const char* text, int row, float x, float y) { DrawTextAt(text, row, x, y, 0, 1.0f, 1.0f, 1.0f); }

// A window of texture-40 pieces (16-unit corners turned to each corner, stretched edges).
void DrawWindow(float x0, float y0, float x1, float y1) {
  constexpr float kDepth = 0.1f, kHalf = 8.0f;
  // At scale 1 a piece is 64 units wide, so a 16-unit corner has scale 0.25. The edges fill what
  // the two corners leave: the list window, 40 to 232, gets (192 - 32) / 64 = 2.5.
  const float w = (x1 - x0 - 2 * 16.0f) / 64.0f, h = (y1 - y0 - 2 * 16.0f) / 64.0f;
  const float cx = (x0 + x1) / 2.0f, cy = (y0 + y1) / 2.0f;
  const struct {
    float x, y;
    int32_t turn;
  } corners[4] = {{x0 + kHalf, y0 + kHalf, 0},
                  {x1 - kHalf, y0 + kHalf, 0x4000},
                  {x0 + kHalf, y1 - kHalf, 0xc000},
                  {x1 - kHalf, y1 - kHalf, 0x8000}};
  for (const auto& c : corners)
    Sprite(kGalleryTexture, c.x, c.y, kDepth, 0.25f, 0.25f, 0.0f, 0.25f, 0.0f, 0.25f, c.turn, 10);
  Sprite(kGalleryTexture, cx, y0 + kHalf, kDepth, w, 0.25f, 0.25f, 0.5f, 0.0f, 0.25f, 0, 10);
  Sprite(kGalleryTexture, cx, y1 - kHalf, kDepth, w, 0.25f, 0.25f, 0.5f, 0.0f, 0.25f, 0x8000, 10);
  Sprite(kGalleryTexture, x0 + kHalf, cy, kDepth, 0.25f, h, 0.5f, 0.75f, 0.0f, 0.25f, 0, 10);
  Sprite(kGalleryTexture, x1 - kHalf, cy, kDepth, 0.25f, h, 0.5f, 0.75f, 0.0f, 0.25f, 0x8000, 10);
}

void DrawCursorModel() {
  nlMatPush(nullptr);
  nlMatTranslate(-298.0f, GalleryCursorY[GalleryCursorRow >= 0 && GalleryCursorRow < kGalleryLines
                                             ? GalleryCursorRow : 0],
                 0.0f);
  nlMatRotY(0x8000);
  if (ShopModels[kShopCursorModel] != nullptr) nlObjPut(ShopModels[kShopCursorModel]);
  nlMatPop(1);
}

void DrawViewAndClear() {
  nlSceneClear(kViewClearColour, kViewClearColour, kViewClearColour);
  DrawGalleryView();
}

void DrawPanels() {
  DrawGalleryList();
  DrawGalleryHelp();
  DrawGalleryFrames();
}

// The order matters: groups are freed before their kind is unloaded, and GalleryRow is cleared
// only after it has named the kind to unload. State 0 makes the next visit run the set-up again.
void Leave() {
  GalleryState = 0;
  SceneState = kSceneTitle;
  FreeAllEnemyGroups();
  BossPhase = 0;
  if (GalleryRow > 0) UnloadRow(GalleryRow);
  GalleryRow = -1;
  Boss008GalleryHead = 0;
  FreeShop();
  FadeReset();
}

// The three routine sets of the kinds, by kind row.
GalleryKindRoutines g_rows[kGalleryRows - 1];

}  // namespace

// Examples: row 35 is kind 47, row 45 is kind 57, row 46 is kind 35 and row 53 is kind 42.
int GalleryRowKind(int row) {
  if (row >= 1 && row <= 34) return row;
  if (row >= 35 && row <= 45) return row + 12;
  if (row >= kFirstBossRow && row <= 57) return row - 11;
  return 0;
}

// Looks the kind up among the small enemies, then the bases, then the bosses, and copies its
// routines into a fixed table, so the returned pointer stays valid. A row needs both load and
// unload; draw may be null, which DrawGalleryView checks.
const GalleryKindRoutines* GalleryKindRow(int row) {
  const int kind = GalleryRowKind(row);
  if (kind == 0) return nullptr;
  GalleryKindRoutines& r = g_rows[row - 1];
  if (const SmallKindRoutines* small = FindSmallKind(kind)) r = {small->load, small->unload, small->draw};
  else if (const BaseKindRoutines* base = FindBaseKind(kind)) r = {base->load, base->unload, base->draw};
  else if (const BossKindRoutines* boss = FindBossKind(kind)) r = {boss->load, boss->unload, boss->draw};
  else return nullptr;
  return r.load != nullptr && r.unload != nullptr ? &r : nullptr;
}

int GalleryEntryRow(int entry, int32_t* variant) {
  if (entry < 0 || entry >= kGalleryListEntries) return -1;
  int row = entry;
  if (row >= kHeadRow) {
    // Row 53 is held back for the last two entries, so the ones from 53 on move up by one: entry
    // 53 shows row 54 and entry 56 row 57. Entry 57 arrives at 58, the row count, and becomes row
    // 53 with variant 1; entry 58 becomes row 53 with variant 0. The variant is left untouched for
    // other entries, so it means something only with row 53.
    ++row;
    if (row >= kGalleryRows) {
      *variant = row == kGalleryRows ? 1 : 0;
      row = kHeadRow;
    }
  }
  return row;
}

// Maps a kind to its list entry, the reverse of GalleryEntryRow and GalleryRowKind together; the
// two directions must agree or a find would reveal the wrong name. Kind 42 lands on row 53 and
// gets bit 57, kind 43 lands on row 54 and gets bit 53, and kind 47 gets bit 35.
int GalleryBitOfKind(int kind) {
  if (kind >= 0 && kind < kFirstBossKind) return kind;
  if (kind >= kFirstBossKind && kind <= kLastBossKind) {
    const int r = kind + 11;
    if (r == kHeadRow) return 57;
    return r >= 54 ? r - 1 : r;
  }
  if (kind >= kFirstBaseKind && kind <= kKindCount) return kind - 12;
  return -1;
}

void UnlockGalleryEntry(int kind) {
  const int bit = GalleryBitOfKind(kind);
  // The one is widened before the shift because bits above 31 are in use; -1 must not get this
  // far.
  if (bit >= 0) GalleryRunMask |= uint64_t(1) << bit;
}

void StartGalleryRun(uint32_t savedLow, uint32_t savedHigh) {
  GalleryRunMask = uint64_t(savedLow) | (uint64_t(savedHigh) << 32);
}

void CarryGalleryRun() {
  // ORing means entries saved earlier are never lost. Bit 57, for example, goes to bit 25 of the
  // high word.
  GameSave.galleryMaskLow |= uint32_t(GalleryRunMask);
  GameSave.galleryMaskHigh |= uint32_t(GalleryRunMask >> 32);
}

void RunGallery() {
  if (LoaderBusy == 1) Sound(kLoadingSe);
  nlSceneClear(kGalleryClearColour, kGalleryClearColour, kGalleryClearColour);
  UpdateCamera();
  switch (GalleryState) {
    case 0:
      GalleryInit();
      BossPhase = 1;
      break;
    case 1:
      GalleryUpdate();
      GalleryDraw();
      break;
    case 3:
      // The state changes when the fade ends, but this frame is still drawn; Leave runs on the
      // next one.
      if (FadeStep() == 0) GalleryState = 2;
      GalleryDraw();
      DrawSceneLayer(FadeDraw);
      break;
    case 2:
      Leave();
      break;
    default:
      break;
  }
}

void GalleryInit() {
  GsTexPointer = GsTexBase;
  LoadShop();
  // Textures are stacked: the shop's, then the two image files from ShopGsEnd on, then the kinds.
  // The final mark is kept in GalleryKindTexBase, since the loader returns to it for each kind.
  uint32_t mark = ShopGsEnd;
  LoadImageFile(kGalleryImagePath, &mark, GalleryImageTable);
  LoadImageFile(kShopLabelPath, &mark, ShopLabelImageTable);
  GsTexPointer = GalleryKindTexBase = mark;
  GalleryState = 1;
  GalleryRow = -1;
  GalleryScroll = GalleryCursorRow = GalleryRepeat = GallerySoundGate = 0;
  GalleryVariant = 0;
  Ship.x = GalleryShipPlace[0];
  Ship.y = GalleryShipPlace[1];
  Ship.z = GalleryShipPlace[2];
  CameraRecord& cam = CameraRecords[0];
  // Only x and y of the eye and the target are zeroed; their z values stay as they were.
  cam.eye[0] = cam.eye[1] = cam.target[0] = cam.target[1] = 0.0f;
  cam.angle[0] = cam.angle[1] = cam.angle[2] = 0;
  ReadGallerySeenMask();
}

void ReadGallerySeenMask() {
  GallerySeenMask = uint64_t(GameSave.galleryMaskLow) | (uint64_t(GameSave.galleryMaskHigh) << 32);
  // No kind maps to bit 58, so it is derived: finding the kind of row 53 opens both of its
  // entries.
  if (Seen(57)) GallerySeenMask |= uint64_t(1) << 58;
}

void GalleryUpdate() {
  if (!Loading()) {
    StepListKeys();
    StepShipKeys();
  }
  StepTurnAndZoom();
  // Choosing or leaving now would free groups and data that the loader thread is still building.
  if (Loading()) return;
  if (Pressed(kPadCircle | kPadCross)) {
    ChooseEntry();
  } else if (Pressed(kPadTriangle | kPadSquare)) {
    GalleryState = 3;
    FadeStart(0, 1, 1);
    // Drops the engine that StepShipKeys may have picked for viewing.
    Ship.engine = 0;
  }
}

void GalleryDraw() {
  DrawSceneLayer(DrawViewAndClear);
  DrawSceneLayer(DrawPanels);
  DrawSceneLayer(DrawCursorModel);
}

void DrawGalleryView() {
  if (GalleryRow < 0) return;
  // Zooming also shifts x and y in proportion, so the model moves along a slanted line: a zoom of
  // 100 adds -6, -5 and 100 to the place.
  const float dx = -0.06f * GalleryZoom, dy = -0.05f * GalleryZoom, dz = GalleryZoom;
  if (GalleryRow == 0) {
    Ship.x = GalleryShipPlace[0] + dx;
    Ship.y = GalleryShipPlace[1] + dy;
    Ship.z = GalleryShipPlace[2] + dz;
    nlMatPush(nullptr);
    // Moving to the ship's place, turning and moving back makes it spin about its own upright axis
    // instead of the world's origin. The kinds below are turned the same way.
    nlMatTranslate(Ship.x, 0.0f, Ship.z);
    nlMatRotY(GalleryYaw);
    nlMatTranslate(-Ship.x, 0.0f, -Ship.z);
    DrawShip();
    nlMatPop(1);
    return;
  }
  // The loader thread may be part way through creating the group. The ship above needs no group,
  // so it is drawn before this test.
  if (Loading()) return;
  bool still = false;
  for (int r : kStillRows) still = still || r == GalleryRow;
  if (!still) ThinkEnemyGroups();
  EnemyGroup* group = EnemyGroupHead;
  const GalleryKindRoutines* routines = GalleryKindRow(GalleryRow);
  if (group == nullptr || group->firstMember == nullptr || routines == nullptr) return;
  EnemyMember* m = group->firstMember;
  const float* place = GalleryRow == kHeadRow && GalleryVariant == 1 ? GalleryHeadPlace
                                                                      : GalleryPlaces[GalleryRow - 1];
  // Written after the think step in each frame, so whatever position thinking leaves, the creature
  // is drawn at its place in the window.
  m->x = place[0] + dx;
  m->y = place[1] + dy;
  m->z = place[2] + dz;
  nlMatPush(nullptr);
  nlMatTranslate(m->x, m->y, m->z);
  nlMatRotY(GalleryYaw);
  nlMatTranslate(-m->x, -m->y, -m->z);
  // Set anew before each draw, so the head-only view cannot carry over to another entry.
  Boss008GalleryHead = GalleryRow == kHeadRow && GalleryVariant == 1 ? 1 : 0;
  if (routines->draw != nullptr) routines->draw(group);
  nlMatPop(1);
}

void DrawGalleryList() {
  for (int i = 0; i < kGalleryLines; ++i) {
    const int entry = GalleryScroll + i;
    // Seen also rejects entries outside the mask before the name table is indexed.
    const char* name = Seen(entry) ? GalleryEntryNames[entry] : "???";
    Text(name, i == GalleryCursorRow ? 1 : 0, 56.0f, 32.0f + 16.0f * float(i));
  }
}

void DrawGalleryHelp() {
  // Sprites are placed by their centre, so a 16-unit icon at y 320 belongs to the text at y 312.
  Sprite(kGalleryTexture, 280, 320, 0, 0.25f, 0.25f, 0.0f, 0.25f, 0.625f, 0.875f, 0, 10);
  Sprite(kGalleryTexture, 296, 320, 0, 0.25f, 0.25f, 0.0f, 0.25f, 0.625f, 0.875f, 0x8000, 10);
  Text(":CHARACTER SELECT", 3, 304, 312);
  Sprite(kGalleryTexture, 280, 336, 0, 0.0625f, 0.0625f, 0.75f, 0.8125f, 0.1875f, 0.25f, 0, 10);
  Sprite(kGalleryTexture, 296, 336, 0, 0.0625f, 0.0625f, 0.8125f, 0.875f, 0.1875f, 0.25f, 0, 10);
  Text(":VIEW", 3, 304, 328);
  const char* const keys[4] = {"R1", "L1", "R2", "L2"};
  const char* const what[4] = {":TURN RIGHT", ":TURN LEFT", ":ZOOM IN", ":ZOOM OUT"};
  for (int i = 0; i < 4; ++i) {
    Text(keys[i], 5, 272, 344.0f + 16.0f * float(i));
    Text(what[i], 3, 304, 344.0f + 16.0f * float(i));
  }
  Sprite(kGalleryTexture, 280, 416, 0, 0.0625f, 0.0625f, 0.875f, 0.9375f, 0.1875f, 0.25f, 0, 10);
  Sprite(kGalleryTexture, 296, 416, 0, 0.0625f, 0.0625f, 0.9375f, 1.0f, 0.1875f, 0.25f, 0, 10);
  Text(":EXIT", 3, 304, 408);
}

void DrawGalleryFrames() {
  // The four pieces lie left of, above, below and right of the view window, covering the layer
  // drawn before them except where the model shows.
  const struct {
    float x, y, sx, sy;
  } backdrop[4] = {{-15, 0, 2.125f, 3.5f}, {239, -15, 3.0f, 0.25f}, {239, 287, 3.0f, 1.375f},
                   {607, -15, 0.375f, 4.5f}};
  for (const auto& b : backdrop)
    Sprite(kShopLabelTexture, b.x, b.y, 0.2f, b.sx, b.sy, 0.5f, 0.625f, 0.5f, 0.625f, 0, 5);
  DrawWindow(40, 24, 232, 424);
  DrawWindow(264, 24, 600, 280);
  DrawWindow(264, 312, 600, 424);
}

void GalleryKindLoader(void*) {
  // Starting from the same address each time lets the new kind's textures replace the last one's;
  // ChooseEntry has freed that kind already.
  KindTexPointer = GalleryKindTexBase;
  if (const GalleryKindRoutines* r = GalleryKindRow(GalleryRow)) {
    r->load();
    CreateEnemyGroup(GalleryRowKind(GalleryRow));
    EnemyGroup* group = EnemyGroupHead;
    if (GalleryRow < kFirstBossRow && group != nullptr) {
      // Members are taken off the end until first and last are the same one, so a group of five is
      // cut by four calls.
      while (group->lastMember != nullptr && group->lastMember != group->firstMember)
        FreeEnemyMember(group, group->lastMember);
    } else {
      BossPhase = 1;  // the group's creation started the boss's entrance; the gallery shows its fight
    }
  }
  // Reached also when the row has no routines, so the loader run is closed either way.
  FinishLoaderBody();
}
