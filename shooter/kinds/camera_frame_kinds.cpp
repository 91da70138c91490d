#include "shooter/kinds/camera_frame_kinds.h"

#include <cstdlib>

#include "shooter/core/base/ship_record.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

// x and z 1; y eases down to 0.4 at row 44 and back up to 1 at row 59.
const float Ene030SquashTable[60][3] = {
    {1, 1, 1}, {1, 0.999f, 1}, {1, 0.996f, 1}, {1, 0.992f, 1}, {1, 0.982f, 1}, {1, 0.972f, 1},
    {1, 0.962f, 1}, {1, 0.951f, 1}, {1, 0.941f, 1}, {1, 0.931f, 1}, {1, 0.921f, 1}, {1, 0.904f, 1},
    {1, 0.886f, 1}, {1, 0.869f, 1}, {1, 0.852f, 1}, {1, 0.835f, 1}, {1, 0.817f, 1}, {1, 0.8f, 1},
    {1, 0.78f, 1}, {1, 0.761f, 1}, {1, 0.741f, 1}, {1, 0.721f, 1}, {1, 0.702f, 1}, {1, 0.682f, 1},
    {1, 0.662f, 1}, {1, 0.643f, 1}, {1, 0.623f, 1}, {1, 0.603f, 1}, {1, 0.583f, 1}, {1, 0.564f, 1},
    {1, 0.544f, 1}, {1, 0.533f, 1}, {1, 0.522f, 1}, {1, 0.511f, 1}, {1, 0.5f, 1}, {1, 0.489f, 1},
    {1, 0.478f, 1}, {1, 0.467f, 1}, {1, 0.456f, 1}, {1, 0.445f, 1}, {1, 0.434f, 1}, {1, 0.423f, 1},
    {1, 0.412f, 1}, {1, 0.401f, 1}, {1, 0.4f, 1}, {1, 0.408f, 1}, {1, 0.429f, 1}, {1, 0.462f, 1},
    {1, 0.505f, 1}, {1, 0.558f, 1}, {1, 0.611f, 1}, {1, 0.659f, 1}, {1, 0.706f, 1}, {1, 0.754f, 1},
    {1, 0.801f, 1}, {1, 0.849f, 1}, {1, 0.897f, 1}, {1, 0.944f, 1}, {1, 0.992f, 1}, {1, 1, 1},
};

float Ene034CameraY = 0.0f;
float Ene034VerticalScroll = 0.0f;

namespace {

constexpr int kEne030 = 30, kEne031 = 31, kEne034 = 34;
constexpr int kSquashRows = 60;
constexpr float kEne031Speed = 4.0f, kEne034Speed = 4.0f;  // at both frame rates
constexpr float kBoxHalfWidth = 310.0f, kBoxTop = 440.0f, kBoxBottom = 15.0f;
constexpr int kBounceAge = 601;
constexpr int kCornerRest = 40;

const CameraRecord& Camera() { return CameraRecords[CurrentCamera]; }

// x also follows the camera's scroll, so the member keeps its place on the screen.
void StepWithCamera(EnemyGroup*, EnemyMember* m) {
  m->x += m->velocityX + Camera().scrollSpeed;
  m->y += m->velocityY;
}

// ENE034 also follows the camera's vertical scroll, and so does its corner.
void StepWithCameraAndHeight(EnemyGroup*, EnemyMember* m) {
  const float scroll = Camera().scrollSpeed;
  m->x += m->velocityX + scroll;
  m->y += m->velocityY + Ene034VerticalScroll;
  m->centreX += scroll;
  m->centreY += Ene034VerticalScroll;
}

int MoveInCameraFrame(EnemyGroup* g, MemberStep step) {
  SmallMoveRule rule;
  rule.step = step;
  MoveSmallGroup(g, rule);
  return 0;
}

// ENE031's heading among its four diagonals: a -> b and c -> d.
void Swap(EnemyMember* m, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (m->angle == a) m->angle = b;
  else if (m->angle == c) m->angle = d;
}

// ENE031 at a wall of its box: the side walls turn it back in x, the top and the bottom in y;
// at a corner both in the same frame.
void BounceInBox(EnemyMember* m, float cx) {
  if (m->x <= cx - kBoxHalfWidth && m->facing == 1) {
    Swap(m, 0x5FFF, 0x1FFE, 0x9FFF, 0xDFFF);
    m->facing = 0;
  } else if (m->x >= cx + kBoxHalfWidth && m->facing == 0) {
    Swap(m, 0x1FFE, 0x5FFF, 0xDFFF, 0x9FFF);
    m->facing = 1;
  } else if (m->y >= kBoxTop) {
    Swap(m, 0x5FFF, 0x9FFF, 0x1FFE, 0xDFFF);
  }
  if (m->y <= kBoxBottom) Swap(m, 0x9FFF, 0x5FFF, 0xDFFF, 0x1FFE);
}

// ---- ENE034's lap ----------------------------------------------------------------------------
// The corners of the rectangle about the camera's eye, 0 top left, then round anticlockwise:
// a side's state heads for the corner of the same number (state 1 for corner 1, ... state 4
// for corner 0).
struct Corner {
  float x, y;
};
constexpr Corner kCorners[4] = {{-250, 80}, {-250, -160}, {250, -160}, {250, 80}};
struct Entry {
  float startX;
  int32_t heading, facing;
  int32_t state, sideHeading;
};
constexpr Entry kEntries[4] = {
    {-350, 0, 0, 1, 0xCE2C}, {-350, 0, 0, 2, 3640}, {350, 0x8000, 1, 3, 20024}, {350, 0x8000, 1, 4, 0x8E38}};
struct Side {
  int32_t turn;
  int32_t next, nextHeading, exitHeading;
};
constexpr Side kSides[4] = {
    {-112, 2, 3640, 24575}, {-58, 3, 20024, 8190}, {-112, 4, 0x8E38, 8190}, {-58, 1, 0xCE2C, 24575}};

// The corner a side in `state` (1-4) ends at.
const Corner& TargetCorner(int state) { return kCorners[state % 4]; }

bool SideEnded(const EnemyMember* m) {
  switch (m->state) {
    case 1: return m->y <= m->centreY;  // down the left side
    case 2: return m->centreX <= m->x;  // right along the bottom
    case 3: return m->centreY <= m->y;  // up the right side
    default: return m->x <= m->centreX;  // left along the top
  }
}

// The corner a member heads for next: the first member of the wave takes it from the camera,
// each other one from the member before it, which got there earlier.
void NextCentre(EnemyMember* m) {
  if (m->prev != nullptr) {
    m->centreX = m->prev->centreX;
    m->centreY = m->prev->centreY;
    m->centreZ = m->prev->centreZ;
    return;
  }
  const Corner& c = TargetCorner(m->state);
  m->centreX = Camera().eye[0] + c.x;
  m->centreY = Camera().eye[1] + c.y;
}

void Ene034Lap(EnemyMember* m) {
  ++m->age;  // the leg timer
  if (m->state == 0) {
    if (m->age <= m->timer) return;  // its start delay
    const bool fromLeft = m->passCount <= 1;
    if (fromLeft ? m->centreX > m->x : m->x > m->centreX) {
      m->velocityX = fromLeft ? m->speed : -m->speed;
      return;
    }
    const Entry& e = kEntries[ClampRow(m->passCount, 4)];
    m->velocityX = m->velocityY = 0.0f;
    m->age = 0;
    m->passCount = 0;  // from here the leg counter
    m->state = e.state;
    m->angle = e.sideHeading;
    NextCentre(m);
    return;
  }
  if (m->age <= kCornerRest) return;
  if (m->state == 5) {  // away, without turning
    SetMemberVelFromAngle(m);
    return;
  }
  const Side& side = kSides[ClampRow(m->state - 1, 4)];
  if (!SideEnded(m)) {
    SetMemberVelFromAngle(m);
    m->angle += side.turn;
    if (m->angle < 0) m->angle += 0x10000;
    return;
  }
  m->velocityX = m->velocityY = 0.0f;
  m->age = 0;
  if (++m->passCount >= 4) {
    m->state = 5;
    m->angle = side.exitHeading;
    return;
  }
  m->state = side.next;
  m->angle = side.nextHeading;
  NextCentre(m);
}

}  // namespace

SmallKindAssets Ene030Assets, Ene031Assets, Ene034Assets;

// ---- ENE030 ----------------------------------------------------------------------------------

void LoadEne030() { LoadSmallKind(kEne030, &Ene030Assets); }
void UnloadEne030() { UnloadSmallKind(&Ene030Assets); }

int SpawnEne030(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    m->x = CameraEyeX() - 360.0f;  // always from the left
    m->y = 40.0f;
    m->speed = EnemySpeed(16);
    m->age = 60 * i;  // the start delay
    m->hitShape = 18;
    m->fireWait = KindFireWait(kEne030);
    CopyKindPlayer(m, 0, Ene030Assets, 0);
    CopyKindPlayer(m, 1, Ene030Assets, 1);
  }
  return 0;
}

int ThinkEne030(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    ++m->passCount;  // the leg timer
    switch (m->state) {
      case 0:  // wait
        if (m->passCount >= m->age) {
          m->passCount = 0;
          m->state = 1;
        }
        break;
      case 1:  // walk in
        m->velocityX = m->speed;
        if (m->passCount >= 41) {
          m->passCount = 0;
          m->velocityX = m->velocityY = 0.0f;
          m->state = 2;
        }
        break;
      case 2:  // rest
        if (m->passCount >= 45) {
          m->passCount = 0;
          m->speed = 16.0f;  // at both frame rates
          m->angle = 20024;  // 110 degrees: up and back
          m->state = 3;
        }
        break;
      default:  // a hop, turning clockwise and slowing
        SetMemberVelFromAngle(m);
        m->angle -= 2184;
        if (m->angle < 0) m->angle += 0x10000;
        m->speed -= 1.0f;
        if (m->passCount >= 16) {
          m->passCount = 0;
          m->velocityX = m->velocityY = 0.0f;
          m->state = 2;
        }
        break;
    }
  }
  return 0;
}

int MoveEne030(EnemyGroup* g) { return MoveInCameraFrame(g, StepWithCamera); }

int DrawEne030(EnemyGroup* g) {
  HierarchyNode* const* h = Ene030Assets.hierarchies;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    DrawPosedHierarchy(m->motions[0], h[0]);
    const int row = m->motions[1] != nullptr ? static_cast<int>(m->motions[1]->frame) : 0;
    const float* squash = Ene030SquashTable[ClampRow(row, kSquashRows)];
    nlMatScale(squash[0], squash[1], squash[2]);
    DrawPosedHierarchy(m->motions[1], h[1]);
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE031 ----------------------------------------------------------------------------------

void LoadEne031() { LoadSmallKind(kEne031, &Ene031Assets); }
void UnloadEne031() { UnloadSmallKind(&Ene031Assets); }

int SpawnEne031(EnemyGroup* g) {
  const float h = 100.0f + 90.0f * float(std::rand() % 4);  // once a wave
  for (int i = 0; i < 4; ++i) {  // four; the SpawnParams are not read
    EnemyMember* m = AddEnemyMember(g);
    if (Ship.facing != 0) {
      m->facing = 0;
      m->x = CameraEyeX() - kBoxHalfWidth;
      m->angle = 0xDFFF;
    } else {
      m->facing = 1;
      m->x = CameraEyeX() + kBoxHalfWidth;
      m->angle = 0x9FFF;
    }
    m->y = h;
    m->speed = kEne031Speed;
    m->passCount = 9 * i;  // the start delay
    m->hitShape = 9;
    m->fireWait = KindFireWait(kEne031);
  }
  return 0;
}

int ThinkEne031(EnemyGroup* g) {
  const float cx = Camera().eye[0];
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    if (m->age > m->passCount) {
      if (m->age < kBounceAge) BounceInBox(m, cx);
      SetMemberVelFromAngle(m);
    } else {
      m->velocityX = m->velocityY = 0.0f;
    }
    ++m->age;
  }
  return 0;
}

int MoveEne031(EnemyGroup* g) { return MoveInCameraFrame(g, StepWithCamera); }

int DrawEne031(EnemyGroup* g) {
  auto wrap = [](int32_t a) { return a >= 0x10000 ? a - 0x10000 : a; };
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    PutModel(Ene031Assets.objects[0]);
    nlMatPush(nullptr);
    nlMatRotZ(m->yawOffset);
    PutModel(Ene031Assets.objects[1]);
    m->roll = wrap(m->roll + 1092);
    nlMatPop(1);
    nlMatPush(nullptr);
    nlMatRotZ(m->roll);  // turns 546 a frame, drawn 546 ahead
    PutModel(Ene031Assets.objects[2]);
    m->roll = wrap(m->roll - 546);
    nlMatPop(2);
  }
  return 0;
}

// ---- ENE034 ----------------------------------------------------------------------------------

void LoadEne034() { LoadSmallKind(kEne034, &Ene034Assets); }
void UnloadEne034() { UnloadSmallKind(&Ene034Assets); }

int SpawnEne034(EnemyGroup* g) {
  const int k = std::rand() % 4;  // the corner, once a wave
  const Entry& e = kEntries[k];
  const float ex = Camera().eye[0], ey = Camera().eye[1];
  for (int i = 0; i < 4; ++i) {  // four, all at one point
    EnemyMember* m = AddEnemyMember(g);
    m->x = ex + e.startX;
    m->y = ey + kCorners[k].y;
    m->angle = e.heading;
    m->facing = e.facing;
    m->centreX = ex + kCorners[k].x;
    m->centreY = ey + kCorners[k].y;
    m->speed = kEne034Speed;
    m->passCount = k;
    m->timer = 10 * i;       // the start delay
    m->damageLook = i;       // the model row: four different models
    m->hitShape = 21;
    m->fireWait = KindFireWait(kEne034);
  }
  Ene034CameraY = Camera().target[1];
  return 0;
}

int ThinkEne034(EnemyGroup* g) {
  const float y = Camera().target[1];
  Ene034VerticalScroll = y - Ene034CameraY;
  Ene034CameraY = y;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    Ene034Lap(m);
    if (m->age > kCornerRest) {
      m->yaw += 819;  // it spins while it moves
      if (m->yaw >= 0x10000) m->yaw -= 0x10000;
    } else {
      m->yaw = 0x8000;
    }
  }
  return 0;
}

int MoveEne034(EnemyGroup* g) { return MoveInCameraFrame(g, StepWithCameraAndHeight); }

int DrawEne034(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    nlMatRotY(m->yaw);
    PutModel(TableObject(Ene034Assets, ClampRow(m->damageLook, 4), 0, 2));
    nlMatPop(1);
  }
  return 0;
}
