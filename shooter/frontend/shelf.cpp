/*
 * Moves a cursor point over a sideways-scrolling shelf, finds its place on the screen, tests it
 * against labels, and draws the turning models, panels and texts. The caller owns the state: the
 * cursor, the scroll offset, the places and the saved camera are passed in and changed in place.
 * Projection uses the view of the moment, so the shelf camera has to be set before hover tests and
 * put back when the screen closes.
 */
#include "shooter/frontend/shelf.h"

#include "shooter/core/base/pads.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/world/camera.h"
#include "shooter/data/shop_tables.h"
#include "shooter/frontend/equip_menu.h"
#include "shooter/frontend/shop.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/nlview.h"

namespace {

constexpr float kStep = 3.0f;
constexpr int kYawStep = 0x100;
constexpr int kTurn = 0x10000;

void PutVisible(void* model) {
  if (model != nullptr && nlObjIsVisible(model)) nlObjPut(model);
}

}  // namespace

void SteerShelfCursor(float cursor[3], float* offset, ShopPlace* places, int count, float end) {
  const uint16_t held = GamePads[0].current;
  if (held & kPadUp) {
    cursor[1] = cursor[1] + kStep > 410.0f ? 410.0f : cursor[1] + kStep;
  } else if (held & kPadDown) {
    cursor[1] = cursor[1] - kStep < 68.0f ? 68.0f : cursor[1] - kStep;
  }
  if (held & kPadRight) {
    // The offset runs from 0 down towards end in steps of 3 and can pass it by less than 3: with
    // end -100 it stops at -102. The places shift by the same amount, so offset and places must be
    // changed together.
    if (cursor[0] < 450.0f || *offset <= end) {
      cursor[0] = cursor[0] + kStep > 584.0f ? 584.0f : cursor[0] + kStep;
    } else {
      *offset -= kStep;
      for (int i = 0; i < count; ++i) places[i].x -= kStep;
    }
  } else if (held & kPadLeft) {
    if (cursor[0] < 190.0f && *offset < 0.0f) {
      *offset += kStep;
      for (int i = 0; i < count; ++i) places[i].x += kStep;
    } else {
      cursor[0] = cursor[0] - kStep < 53.0f ? 53.0f : cursor[0] - kStep;
    }
  }
}

void ProjectShelfCursor(const float cursor[3], float* sx, float* sy) {
  float screen[2];
  nlMatSelectStack(1);
  nlViewSetScreenMatrix();
  nlViewProject(cursor, screen);
  *sx = screen[0] - 16.0f;
  *sy = screen[1];
}

bool OverShelfLabel(float x, float y, float sx, float sy, float halfHeight) {
  return x - 74.0f <= sx && sx <= x + 74.0f && y - halfHeight <= sy && sy <= y + halfHeight;
}

void GrowShelfModel(ShopPlace* p, bool hovered) {
  if (hovered) {
    // scaleX alone decides for the three axes, so they must start equal. Growing from 1 to 2 takes
    // about 10 frames, shrinking back about 20.
    if (p->scaleX < 2.0f) {
      p->scaleX += 0.1f;
      p->scaleY += 0.1f;
      p->scaleZ += 0.1f;
    }
  } else if (p->scaleX > 1.0f) {
    p->scaleX -= 0.05f;
    p->scaleY -= 0.05f;
    p->scaleZ -= 0.05f;
  }
}

void PutShelfModel(ShopPlace* p, void* model) {
  nlMatPush(nullptr);
  nlMatTranslate(p->x, p->y, p->z);
  nlMatRotY(p->yaw);
  // Scale comes last so that it acts on the model first, about its own origin, and does not
  // stretch the distance to the place.
  nlMatScale(p->scaleX, p->scaleY, p->scaleZ);
  p->yaw += kYawStep;
  // Keeps the yaw below one full turn; at 0x100 a frame a turn takes 256 frames, and it goes on
  // even when the model is not drawn.
  if (p->yaw >= kTurn) p->yaw -= kTurn;
  PutVisible(model);
  nlMatPop(1);
}

void PutShelfCursor(const float at[3], void* model) {
  nlMatPush(nullptr);
  nlMatTranslate(at[0], at[1], at[2]);
  PutVisible(model);
  nlMatPop(1);
}

// A second call with the same record before RestoreShelfCamera would replace the saved view with
// the shelf view.
void SaveShelfCamera(ShopCamera* saved) {
  CameraRecord& cam = CameraRecords[CurrentCamera];
  for (int k = 0; k < 3; ++k) {
    saved->eye[k] = cam.eye[k];
    saved->target[k] = cam.target[k];
    saved->up[k] = cam.up[k];
    saved->angle[k] = float(cam.angle[k]);
    cam.angle[k] = 0;
  }
  cam.eye[0] = cam.target[0] = 320.0f;
  cam.eye[1] = cam.target[1] = 273.0f;
  cam.eye[2] = 1850.0f;
  cam.target[2] = 150.0f;
  UpdateCamera();
}

void RestoreShelfCamera(const ShopCamera& saved) {
  // The camera index is not part of the saved record, so CurrentCamera must be the same as when it
  // was saved.
  CameraRecord& cam = CameraRecords[CurrentCamera];
  for (int k = 0; k < 3; ++k) {
    cam.eye[k] = saved.eye[k];
    cam.target[k] = saved.target[k];
    cam.up[k] = saved.up[k];
    cam.angle[k] = int32_t(saved.angle[k]);
  }
  UpdateCamera();
}

void DrawShelfPanel(float x, float y) {
  SpriteRecord s{};
  s.x = x;
  s.y = y;
  s.depth = 2001.0f;
  s.scaleX = 1.25f;
  s.scaleY = 1.015625f;
  s.uLeft = 0.5f;
  s.uRight = 1.0f;
  s.vTop = 0.0f;
  s.vBottom = 0.5f;
  s.alpha = 1.0f;
  s.blend = 2;
  s.drawFlags = 0x20a;
  s.textureId = kShopLabelTexture;
  DrawSpriteNow(&s);
}

void DrawShelfFontPiece(float x, float y, float depth, float scaleX, float u0, float u1, float v0,
                        float v1) {
  DrawSpriteAt(kFontTextureHigh, x, y, depth, scaleX, 0.125f, u0, u1, v0, v1, 10);
}

void DrawShelfButton(float x, float y, float scaleX, bool lit) {
  // Both pieces are 0.3125 wide, so lighting a button changes its picture and not its size.
  DrawShelfFontPiece(x, y, 2000.0f, scaleX, lit ? 0.3125f : 0.0f, lit ? 0.625f : 0.3125f, 0.875f, 1.0f);
}

void ShelfText(const char* text, int row, float x, float y) {
  DrawTextAt(text, row, x, y, 0, 1.0f, 1.0f, 1.0f);
}

void DrawSceneLayer(void (*draw)()) {
  nlSceneBegin(nlEnvGetDefault(), 0);
  nlObjPutReset();
  draw();
  nlObjPutFlush();
  nlSceneEnd();
  // With the depth cleared, a layer drawn later covers this one whatever the depths of its models.
  nlSceneClearZ();
}
