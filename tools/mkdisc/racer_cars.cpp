/*
 * Generates the placeholder cars: for each model a player, a computer and a split-screen pack, and
 * one shared pack of effect flip-books. The measures in kShapes drive the geometry: builders such
 * as Body, Cockpit and FarModel collect triangles in a Solid, and Write turns them into model
 * files. The pack functions combine these with the livery textures under names from the game's own
 * naming functions, and RacerCarFiles joins packs and disc paths. In car space y points down with
 * the ground at 0, so heights are negative, and the nose points along -z.
 */
#include "tools/mkdisc/racer_cars.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "racer/data/car_files.h"
#include "tools/mkdisc/racer_files.h"
#include "tools/model/model_writer.h"
#include "tools/qdx/pac_writer.h"

namespace mkdisc {

// Red, green and blue of each livery, indexed by livery number, so kCarFileLiveries may not exceed
// the nine rows.
const uint8_t kCarLiveryPaint[9][3] = {{200, 30, 30},  {30, 60, 200},  {220, 200, 30},
                                       {30, 160, 60},  {220, 220, 220}, {40, 40, 40},
                                       {230, 120, 20}, {130, 40, 170}, {150, 150, 160}};
// Frames of each effect kind's flip-book; EffectModel makes one geometry per frame.
const int32_t kCarEffectFrames[9] = {5, 8, 5, 5, 6, 6, 6, 5, 8};

namespace {

namespace mw = tools::model;
using Bytes = std::vector<uint8_t>;

constexpr float kPi = 3.14159265f;
constexpr float kNeutral = 128;

struct P {
  float x, y, z;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Texture coordinates of the livery texture's four blocks.
const mw::V4 kPaint = {0.25f, 0.25f, 1, 0}, kStripe = {0.75f, 0.25f, 1, 0},
             kGlass = {0.25f, 0.75f, 1, 0}, kTrim = {0.75f, 0.75f, 1, 0};
const mw::V4 kWhite = {kNeutral, kNeutral, kNeutral, kNeutral};

// Triangles with face normals; y is down, so "up" faces have normal (0, -1, 0).
class Solid {
 public:
  // The face normal is turned to the side of `outward` (by default up, (0, -1, 0)).
  void Quad(P a, P b, P c, P d, mw::V4 uv, mw::V4 colour = kWhite, P outward = {0, -1, 0}) {
    // The normal is the cross product of two edges from `a`. For (-1,0,0), (1,0,0), (1,0,1) the
    // edges are (2,0,0) and (2,0,1), the product is (0,-2,0), and scaled to length 1 it points up.
    const P u = b - a, v = c - a;
    P n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A negative length flips the normal towards `outward`. The corner order, and so the winding
    // of the triangles, stays as given.
    if (n.x * outward.x + n.y * outward.y + n.z * outward.z < 0) l = -l;
    // A face without area keeps a zero normal, which avoids a division by zero.
    if (l != 0) n = {n.x / l, n.y / l, n.z / l};
    // Split along the diagonal a-c, so the corners must be given in order round the edge.
    for (const P& p : {a, b, c, a, c, d}) {
      mw::Vertex vx;
      vx.position = {p.x, p.y, p.z, 1};
      vx.normal = {n.x, n.y, n.z, 0};
      vx.uv = uv;
      vx.colour = colour;
      vertices.push_back(vx);
    }
  }
  // An axis-aligned box from two opposite corners.
  void Box(P lo, P hi, mw::V4 uv, mw::V4 colour = kWhite) {
    // Corners 0 to 3 go round the face at lo.z, and 4 to 7 repeat them at hi.z. `lo` must hold the
    // smaller coordinates: the outward directions below are fixed, and swapped corners would turn
    // the normals inwards.
    const P c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                    {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    Quad(c[0], c[1], c[2], c[3], uv, colour, {0, 0, -1});
    Quad(c[5], c[4], c[7], c[6], uv, colour, {0, 0, 1});
    Quad(c[4], c[0], c[3], c[7], uv, colour, {-1, 0, 0});
    Quad(c[1], c[5], c[6], c[2], uv, colour, {1, 0, 0});
    // With y down, the face at lo.y is the top and gets the upward normal. A box comes to 6 faces
    // of 6 vertices, 36 in all.
    Quad(c[4], c[5], c[1], c[0], uv, colour, {0, -1, 0});
    Quad(c[3], c[2], c[6], c[7], uv, colour, {0, 1, 0});
  }
  // A wheel around the x axis: tyre, both side faces, and a light bar across each face so that
  // its turning shows.
  void Wheel(float radius, float half, mw::V4 tyre, mw::V4 bar) {
    constexpr int kSides = 12;
    for (int i = 0; i < kSides; ++i) {
      const float a0 = 2 * kPi * float(i) / kSides, a1 = 2 * kPi * float(i + 1) / kSides;
      const P p0{0, radius * std::sin(a0), radius * std::cos(a0)};
      const P p1{0, radius * std::sin(a1), radius * std::cos(a1)};
      const P l{-half, 0, 0}, r{half, 0, 0};
      // p0 + p1 points from the axis to the middle of this tread segment, the outward side.
      Quad(p0 + l, p1 + l, p1 + r, p0 + r, kTrim, tyre, p0 + p1);
      // The first and last corner are both the hub, so the second triangle has no area and the
      // face is a plain wedge.
      Quad(l, p1 + l, p0 + l, l, kTrim, tyre, {-1, 0, 0});
      Quad(r, p0 + r, p1 + r, r, kTrim, tyre, {1, 0, 0});
    }
    // The bars lie 0.01 outside the side faces so that the two surfaces do not coincide. Their
    // corners reach about 0.93 of the radius, within the twelve-sided face, whose flats lie at
    // about 0.97.
    const float w = radius * 0.25f, o = half + 0.01f;
    for (float x : {-o, o}) {
      Quad({x, -radius * 0.9f, -w}, {x, -radius * 0.9f, w}, {x, radius * 0.9f, w}, {x, radius * 0.9f, -w},
           kTrim, bar, {x, 0, 0});
    }
  }
  // A plain triangle list: every three vertices make one triangle, and nothing is shared or
  // indexed.
  std::vector<mw::Vertex> vertices;
};

Bytes Write(const Solid& s) { return mw::Write(mw::Triangles(s.vertices)); }

// The build of a car model: body extent and cabin, wheel radius and its feature.
struct CarShape {
  float halfWidth, nose, tail, height;  // nose < 0 < tail (the nose points along -z)
  // Start and end of the cabin along z, and the half width it would like; CabinHalf may cut that
  // down.
  float cabinFront, cabinBack, cabinHalf;
  float wheelRadius;
  // The sides are distances from the middle line, the hubs are z positions, and the height is
  // measured up from the ground, so it is negated when used as y.
  float frontSide, rearSide, hubFront, hubRear, hubHeight;  // wheel hubs in the car's frame
};
// One row per model number. The functions below index it unchecked, so a model must lie in
// 0..kCarFileModels - 1.
const CarShape kShapes[kCarFileModels] = {
    {1.0f, -2.38f, 1.82f, 1.04f, -0.6f, 0.6f, 0.45f, 0.317f, 0.89f, 0.682f, -1.4f, 1.47f, 0.30f},
    {1.03f, -1.98f, 1.90f, 1.14f, -0.9f, 1.9f, 1.0f, 0.285f, 0.8112f, 0.8526f, -0.954f, 1.504f, 0.35f},
    {0.95f, -2.56f, 1.88f, 0.98f, -0.2f, 0.9f, 0.7f, 0.278f, 0.7701f, 0.7701f, -1.592f, 0.967f, 0.33f},
    {0.93f, -2.34f, 1.80f, 1.03f, -0.9f, 0.9f, 0.85f, 0.244f, 0.7797f, 0.7797f, -1.466f, 0.851f, 0.29f},
    {0.76f, -1.59f, 1.80f, 1.08f, -0.3f, 0.8f, 0.5f, 0.175f, 0.64f, 0.6197f, -1.209f, 1.304f, 0.27f},
};
// The body reaches from 0.12 to 0.55 above the ground, and cabins and features stand on its top.
constexpr float kChassisBottom = -0.12f, kChassisTop = -0.55f;

// The body stays inside the wheels' outer faces, so that the wheels show beside it.
float ChassisHalf(const CarShape& c) {
  // For model 0 the rear wheels decide: 0.682 - 0.04 = 0.642, less than its half width of 1.0.
  return std::min(c.halfWidth, std::min(c.frontSide, c.rearSide) - 0.04f);
}
// Leaves a shoulder of at least 0.12 on each side. Model 1 asks for 1.0 but gets 0.7712 - 0.12 =
// 0.6512, while model 0 keeps its 0.45.
float CabinHalf(const CarShape& c) { return std::min(c.cabinHalf, ChassisHalf(c) - 0.12f); }

void Chassis(Solid& s, const CarShape& c, float narrow) {
  const float w = ChassisHalf(c) * narrow;
  s.Box({-w, kChassisTop, c.nose}, {w, kChassisBottom, c.tail}, kPaint);
  // Raised by 0.01 so that it shows above the paint. Its width is fixed and does not follow
  // `narrow`.
  s.Box({-0.15f, kChassisTop - 0.01f, c.nose}, {0.15f, kChassisTop, c.tail}, kStripe);  // stripe
}

void Cabin(Solid& s, const CarShape& c) {
  const float w = CabinHalf(c);
  s.Box({-w, -c.height, c.cabinFront}, {w, kChassisTop, c.cabinBack}, kGlass);
  // The roof slab adds 0.02 on top of the stated height, which TopQuad has to clear.
  s.Box({-w, -c.height - 0.02f, c.cabinFront}, {w, -c.height, c.cabinBack}, kPaint);
}

// What tells the five apart.
void Feature(Solid& s, int32_t model, const CarShape& c) {
  switch (model) {
    case 0:  // rear wing on two struts
      // The left strut covers x -0.55 to -0.45, mirroring the right one. Both end at -height, the
      // underside of the wing.
      s.Box({-0.05f - 0.5f, -c.height, c.tail - 0.4f}, {-0.45f, kChassisTop, c.tail - 0.3f}, kTrim);
      s.Box({0.45f, -c.height, c.tail - 0.4f}, {0.55f, kChassisTop, c.tail - 0.3f}, kTrim);
      s.Box({-ChassisHalf(c), -c.height - 0.06f, c.tail - 0.55f}, {ChassisHalf(c), -c.height, c.tail - 0.1f}, kStripe);
      break;
    case 1:  // tall roof over the whole back
      s.Box({-ChassisHalf(c), -c.height - 0.04f, c.cabinFront}, {ChassisHalf(c), -c.height, c.tail}, kStripe);
      break;
    case 2:  // wedge nose
      // The slope falls from 0.85 above the ground at the cabin to 0.35 at the nose. The body top
      // is at 0.55, so the front 40 percent lies hidden inside the body and the wedge rises out of
      // it behind that.
      s.Quad({-ChassisHalf(c), kChassisTop - 0.3f, c.cabinFront}, {ChassisHalf(c), kChassisTop - 0.3f, c.cabinFront},
             {ChassisHalf(c), kChassisTop + 0.2f, c.nose}, {-ChassisHalf(c), kChassisTop + 0.2f, c.nose}, kStripe);
      break;
    case 3:  // roof scoop
      s.Box({-0.2f, -c.height - 0.25f, -0.3f}, {0.2f, -c.height, 0.5f}, kStripe);
      break;
    default:  // twin tail fins
      for (float x : {-0.5f, 0.5f}) {
        // The fins start on the body and stand 0.3 higher than the cabin.
        s.Box({x - 0.04f, -c.height - 0.3f, c.tail - 0.8f}, {x + 0.04f, kChassisTop, c.tail - 0.05f}, kStripe);
      }
      break;
  }
}

Bytes Body(int32_t model) {
  const CarShape& c = kShapes[model];
  Solid s;
  // Model 4 has a body at 0.8 of the usual width, about 0.46 to each side in place of 0.58, so its
  // wheels stand well clear.
  Chassis(s, c, model == 4 ? 0.8f : 1.0f);
  Cabin(s, c);
  Feature(s, model, c);
  return Write(s);
}

// The dashboard and bonnet seen from the driver's seat.
Bytes Cockpit(int32_t model) {
  const CarShape& c = kShapes[model];
  Solid s;
  s.Box({-CabinHalf(c), -0.75f, c.cabinFront - 0.2f}, {CabinHalf(c), -0.45f, c.cabinFront + 0.15f}, kTrim);
  s.Box({-ChassisHalf(c), kChassisTop, c.nose}, {ChassisHalf(c), kChassisBottom, c.cabinFront}, kPaint);
  // The two windscreen posts, 0.06 wide, set inside the cabin's width just ahead of its front.
  s.Box({-CabinHalf(c), -c.height, c.cabinFront - 0.1f}, {-CabinHalf(c) + 0.06f, kChassisTop, c.cabinFront}, kPaint);
  s.Box({CabinHalf(c) - 0.06f, -c.height, c.cabinFront - 0.1f}, {CabinHalf(c), kChassisTop, c.cabinFront}, kPaint);
  return Write(s);
}

// A flat quad over the body top (reflections, zone overlays).
Bytes TopQuad(int32_t model, bool cockpit) {
  const CarShape& c = kShapes[model];
  Solid s;
  // Outside, the quad lies 0.03 above the cabin and so 0.01 above the roof slab. For the cockpit
  // it lies 0.02 above the bonnet, from the nose to the cabin front. The gaps keep it from
  // coinciding with the surface below.
  const float y = cockpit ? kChassisTop - 0.02f : -c.height - 0.03f;
  const float z0 = cockpit ? c.nose : c.cabinFront, z1 = cockpit ? c.cabinFront : c.cabinBack;
  const float w = cockpit ? ChassisHalf(c) : CabinHalf(c);
  s.Quad({-w, y, z0}, {w, y, z0}, {w, y, z1}, {-w, y, z1}, {0.5f, 0.5f, 1, 0});
  return Write(s);
}

Bytes BrakeLights(int32_t model) {
  const CarShape& c = kShapes[model];
  Solid s;
  const mw::V4 red = {128, 8, 8, 128};
  // One light on each side at 0.7 of the half width, reaching 0.04 behind the tail so that the
  // lights stand out from the body.
  for (float x : {-c.halfWidth * 0.7f, c.halfWidth * 0.7f}) {
    s.Box({x - 0.2f, -0.5f, c.tail}, {x + 0.2f, -0.35f, c.tail + 0.04f}, kTrim, red);
  }
  return Write(s);
}

Bytes Shadow(int32_t model, float grow) {
  const CarShape& c = kShapes[model];
  Solid s;
  // Width and length grow about the car's origin: model 0 at 1.1 is 1.1 to each side and runs from
  // z -2.618 to 2.002. The quad lies 0.01 above the ground so that it does not coincide with it.
  const float w = c.halfWidth * grow;
  s.Quad({-w, -0.01f, c.nose * grow}, {w, -0.01f, c.nose * grow}, {w, -0.01f, c.tail * grow},
         {-w, -0.01f, c.tail * grow}, kTrim, {16, 16, 16, 128});
  return Write(s);
}

// Wheel rim (node 0) and hands (node 1), the hands keyed through five poses.
Bytes SteeringWheel() {
  mw::Model m;
  Solid rim, hands;
  constexpr int kSegments = 8;
  for (int i = 0; i < kSegments; ++i) {
    // Eight blocks, an eighth of a turn apart at radius 0.17, stand in for the ring; the hands sit
    // over its left and right edges.
    const float a = 2 * kPi * float(i) / kSegments;
    const float x = 0.17f * std::cos(a), y = 0.17f * std::sin(a);
    rim.Box({x - 0.025f, y - 0.025f, -0.02f}, {x + 0.025f, y + 0.025f, 0.02f}, kTrim);
  }
  const mw::V4 skin = {120, 90, 70, 128};
  hands.Box({-0.2f, -0.04f, 0.0f}, {-0.12f, 0.04f, 0.08f}, kPaint, skin);
  hands.Box({0.12f, -0.04f, 0.0f}, {0.2f, 0.04f, 0.08f}, kPaint, skin);
  // The order fixes the shape numbers that the nodes use below: rim 0, hands 1.
  for (const Solid* s : {&rim, &hands}) {
    mw::Shape shape;
    shape.materials.push_back(mw::Material{0, {mw::Geometry{3, s->vertices}}});
    m.shapes.push_back(shape);
  }
  m.hierarchy = true;
  m.nodes.resize(2);
  m.nodes[0].shape = 0;
  // As a child of the rim, the hands follow its movement and add their own keys to it.
  m.nodes[1].parent = 0;
  m.nodes[1].shape = 1;
  m.anime = true;
  // Both nodes get a track with keys at times 0, 6, 12, 18 and 24. The rim's keys keep their
  // default value, so the rim has no movement of its own here.
  for (int32_t node = 0; node < 2; ++node) {
    mw::Track t;
    t.node = node;
    for (uint32_t k = 0; k < 5; ++k) {
      mw::Key key;
      key.time = k * 6;
      // The hands rise by 0, 0.03, 0.06, 0 and 0.03 over the five keys while z grows from 0 to
      // 0.08, so no two poses are alike.
      if (node == 1) key.value.translation = {0, -0.03f * float(k % 3), 0.02f * float(k), 0};
      t.keys.push_back(key);
    }
    m.tracks.push_back(t);
  }
  return mw::Write(m);
}

Bytes Needle() {
  Solid s;
  // The foot is at the origin and the tip at y -0.09, so a rotation about the origin swings the
  // needle round its foot.
  s.Box({-0.01f, -0.09f, -0.01f}, {0.01f, 0.0f, 0.01f}, kStripe, {128, 20, 20, 128});
  return Write(s);
}

Bytes WheelModel(int32_t model) {
  Solid s;
  // Centred on the origin and not on a hub, so one model serves all four corners. The same model
  // is stored under each of the car's wheel names.
  s.Wheel(kShapes[model].wheelRadius, 0.12f, {28, 28, 28, 128}, {120, 120, 120, 128});
  return Write(s);
}

// Far models: level 0 body and cabin with dark wheel blocks, level 1 body and cabin, level 2
// one block.
Bytes FarModel(int32_t model, int32_t level) {
  const CarShape& c = kShapes[model];
  Solid s;
  // The farthest level returns early: one block at full height from nose to tail, with no cabin or
  // wheels.
  if (level == 2) {
    s.Box({-ChassisHalf(c), -c.height, c.nose}, {ChassisHalf(c), kChassisBottom, c.tail}, kPaint);
    return Write(s);
  }
  s.Box({-ChassisHalf(c), kChassisTop, c.nose}, {ChassisHalf(c), kChassisBottom, c.tail}, kPaint);
  Cabin(s, c);
  if (level == 0) {
    const float r = c.wheelRadius;
    for (float sign : {-1.0f, 1.0f}) {
      for (int end = 0; end < 2; ++end) {
        // Two sides by two axles give four blocks. For model 0 they stand at x -0.89 and 0.89, z
        // -1.4 in front, and at x -0.682 and 0.682, z 1.47 behind.
        const float x = sign * (end == 0 ? c.frontSide : c.rearSide), z = end == 0 ? c.hubFront : c.hubRear;
        s.Box({x - 0.12f, -c.hubHeight - r, z - r}, {x + 0.12f, -c.hubHeight + r, z + r}, kTrim);
      }
    }
  }
  return Write(s);
}

Bytes Livery(int32_t model, int32_t livery) {
  const uint8_t* p = kCarLiveryPaint[livery];
  // Red goes in the low byte and 0x80 in the top byte for alpha: livery 0, {200, 30, 30}, becomes
  // 0x801E1EC8.
  const uint32_t paint = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0x80u << 24;
  // Model 4 has a dark stripe and the others a light one, whatever the livery.
  const uint32_t stripe = model == 4 ? 0x80101010u : 0x80E0E0E0u;
  const uint32_t glass = 0x80503020u, trim = 0x80202020u;
  // Four blocks of 8 x 8 texels. The coordinates 0.25 and 0.75 used by the models fall on texels 4
  // and 12, the middle of a block, so filtering does not mix in a neighbour. A block moved here
  // needs the matching constant above changed too.
  return RacerPicture(16, 16, [&](uint32_t x, uint32_t y) {
    if (y < 8) return x < 8 ? paint : stripe;
    return x < 8 ? glass : trim;
  });
}

void AddLiveries(std::vector<qdx::PacEntry>* pack, int32_t model) {
  for (int32_t livery = 0; livery < kCarFileLiveries; ++livery) {
    char name[32];
    pack->push_back({CarLiveryFileName(name, sizeof name, model, livery), Livery(model, livery)});
  }
}

void AddWheels(std::vector<qdx::PacEntry>* pack, int32_t model) {
  for (int32_t w = 0; w < kCarFileWheels; ++w) {
    char name[32];
    pack->push_back({CarWheelFileName(name, sizeof name, model, w), WheelModel(model)});
  }
}

// The full and the split-screen pack share liveries, body, cockpit, brake lights, steering wheel
// and wheels. Only the full one has reflections, zone overlays and the needle; the split one has a
// shadow of its own and the far models.
std::vector<qdx::PacEntry> PlayerPack(int32_t model, bool split) {
  std::vector<qdx::PacEntry> pack;
  AddLiveries(&pack, model);
  char name[32];
  auto add = [&](int32_t file, Bytes data) {
    pack.push_back({CarFileName(name, sizeof name, model, file), std::move(data)});
  };
  add(kCarFileBody, Body(model));
  add(kCarFileCockpit, Cockpit(model));
  if (!split) {
    add(kCarFileBodyReflection, TopQuad(model, false));
    add(kCarFileCockpitReflection, TopQuad(model, true));
    add(kCarFileBodyZone, TopQuad(model, false));
    add(kCarFileCockpitZone, TopQuad(model, true));
    add(kCarFileNeedle, Needle());
    add(kCarFileShadow, Shadow(model, 1.1f));
  } else {
    add(kCarFileShadowSplit, Shadow(model, 1.05f));
  }
  add(kCarFileBrakeLights, BrakeLights(model));
  add(kCarFileSteeringWheel, SteeringWheel());
  AddWheels(&pack, model);
  // All three far levels go in, under the names the last argument `false` selects; ComputerPack
  // passes `true` for its own two.
  if (split) {
    for (int32_t level = 0; level < 3; ++level) {
      pack.push_back({CarLodFileName(name, sizeof name, model, level, false), FarModel(model, level)});
    }
  }
  return pack;
}

// Computer cars get just the liveries and far levels 0 and 1; the detailed body, cockpit and
// separate wheels are left out.
std::vector<qdx::PacEntry> ComputerPack(int32_t model) {
  std::vector<qdx::PacEntry> pack;
  AddLiveries(&pack, model);
  char name[32];
  for (int32_t level = 0; level < 2; ++level) {
    pack.push_back({CarLodFileName(name, sizeof name, model, level, true), FarModel(model, level)});
  }
  return pack;
}

// One flip-book: a growing block per frame.
Bytes EffectModel(int32_t kind) {
  struct Look {
    mw::V4 colour;
    P size, step, offset;  // frame f: size + f x step, centred on offset + f x step / 2 along z
  };
  const Look looks[9] = {
      {{128, 70, 10, 128}, {0.16f, 0.16f, 0.3f}, {0.04f, 0.04f, 0.12f}, {0, 0, 0.2f}},
      {{90, 90, 90, 128}, {0.2f, 0.2f, 0.2f}, {0.08f, 0.08f, 0.08f}, {0, -0.2f, 0.2f}},
      {{128, 120, 40, 128}, {0.04f, 0.04f, 0.04f}, {0.03f, 0.03f, 0.06f}, {0, 0, 0}},
      {{128, 120, 40, 128}, {0.04f, 0.04f, 0.04f}, {0.03f, 0.03f, 0.06f}, {0, 0, 0}},
      {{40, 90, 30, 128}, {0.1f, 0.1f, 0.1f}, {0.06f, 0.06f, 0.06f}, {0, -0.1f, 0.2f}},
      {{120, 100, 60, 128}, {0.1f, 0.1f, 0.1f}, {0.06f, 0.06f, 0.06f}, {0, -0.1f, 0.2f}},
      {{80, 100, 128, 128}, {0.02f, 0.02f, 0.8f}, {0.0f, 0.0f, 0.2f}, {0, -0.4f, 0}},
      {{80, 100, 128, 128}, {0.02f, 0.02f, 0.8f}, {0.0f, 0.0f, 0.2f}, {0, -0.4f, 0}},
      {{90, 90, 90, 128}, {0.2f, 0.2f, 0.2f}, {0.08f, 0.08f, 0.08f}, {0, -0.2f, 0.3f}},
  };
  const Look& l = looks[kind];
  mw::Model m;
  // Declared outside the loop because it gathers all frames: the result is one shape with one
  // material and a geometry per frame, in frame order.
  mw::Material material;
  for (int32_t f = 0; f < kCarEffectFrames[kind]; ++f) {
    const float t = float(f);
    const P half{0.5f * (l.size.x + t * l.step.x), 0.5f * (l.size.y + t * l.step.y),
                 0.5f * (l.size.z + t * l.step.z)};
    // Moving the centre by half the growth keeps the block's lower z end still while the other end
    // runs out. Kind 0 starts at z 0.05 in every frame and reaches 0.35 in frame 0 and 0.83 in
    // frame 4.
    const P centre{l.offset.x, l.offset.y, l.offset.z + 0.5f * t * l.step.z};
    Solid s;
    s.Box(centre - half, centre + half, kTrim, l.colour);
    material.geometries.push_back(mw::Geometry{3, s.vertices});
  }
  mw::Shape shape;
  shape.materials.push_back(material);
  m.shapes.push_back(shape);
  return mw::Write(m);
}

std::vector<qdx::PacEntry> EffectPack() {
  std::vector<qdx::PacEntry> pack;
  std::set<std::string> done;
  for (int32_t kind = 0; kind < 9; ++kind) {
    for (int32_t side = 0; side < 2; ++side) {
      char name[32];
      // A null result means that this kind has no file for this side.
      if (CarEffectFileName(name, sizeof name, kind, side) == nullptr) continue;
      // Sides or kinds may share a file name. It is stored once, with the model of the first kind
      // that used it.
      if (!done.insert(name).second) continue;
      pack.push_back({name, EffectModel(kind)});
    }
  }
  return pack;
}

std::string DiscDir(const char* gameDir) {
  // DiscPathOf is given a path with a dummy file "X" at its end. Dropping that last character
  // leaves the directory with its separator, ready for a file name to be appended.
  const std::string d = DiscPathOf(std::string(gameDir) + "\\X");
  return d.substr(0, d.size() - 1);
}

}  // namespace

// These two give callers outside this file the same bytes that go into the packs. The model and
// livery numbers are not checked.
std::vector<uint8_t> RacerCarBody(int32_t model) { return Body(model); }
std::vector<uint8_t> RacerCarLivery(int32_t model, int32_t livery) { return Livery(model, livery); }

// Three packs for each model in the order player, computer, split, and the effect pack last.
std::vector<CourseFile> RacerCarFiles() {
  std::vector<CourseFile> files;
  const std::string dir = DiscDir(kCarDir);
  for (int32_t model = 0; model < kCarFileModels; ++model) {
    char name[32];
    files.push_back({dir + CarPackName(name, sizeof name, model, kCarPackPlayer),
                     qdx::MakePacFile(PlayerPack(model, false))});
    files.push_back({dir + CarPackName(name, sizeof name, model, kCarPackComputer),
                     qdx::MakePacFile(ComputerPack(model))});
    files.push_back({dir + CarPackName(name, sizeof name, model, kCarPackSplit),
                     qdx::MakePacFile(PlayerPack(model, true))});
  }
  files.push_back({DiscDir(kCarEffectDir) + kCarEffectPackName, qdx::MakePacFile(EffectPack())});
  return files;
}

void AddRacerCars(DiscTree* tree) {
  // Taken by non-const reference so that each pack's bytes can be moved into the tree; the
  // temporary list lives until the loop ends.
  for (CourseFile& f : RacerCarFiles()) tree->Add(f.path, std::move(f.data));
}

}  // namespace mkdisc
