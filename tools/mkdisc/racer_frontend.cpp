#include "tools/mkdisc/racer_frontend.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "racer/data/card_pictures.h"
#include "racer/frontend/mCF_PackLoad.h"
#include "racer/frontend/myCF_2DCar.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_LayoutMenuData.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Sprite.h"
#include "shooter/tav/nltext.h"
#include "tools/mkdisc/racer_card.h"
#include "tools/mkdisc/racer_cars.h"
#include "tools/mkdisc/racer_courses.h"
#include "tools/mkdisc/racer_files.h"
#include "tools/model/model_writer.h"
#include "tools/qdx/pac_writer.h"
#include "tools/tim2/tim2_writer.h"

namespace mkdisc {

namespace {

namespace mw = tools::model;
using Bytes = std::vector<uint8_t>;

constexpr float kPi = 3.14159265f;

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---- Pictures -----------------------------------------------------------------------------------

// Palette indexes of the 4-bit pictures.
enum : uint8_t { kClear, kPanel, kBorder, kText, kRoad, kRed, kGreen, kBlue, kYellow, kBlack, kColours };
constexpr uint32_t kPalette[kColours] = {kFrontClear, kFrontPanel, kFrontBorder, kFrontText,
                                         kFrontRoad,  0x80202078u, 0x80206020u, 0x80782020u,
                                         0x80207878u, 0x80000000u};

struct Rect {
  int32_t x, y, w, h;
};

class Sheet {
 public:
  Sheet(int32_t width, int32_t height) : width_(width), height_(height), index_(size_t(width * height), kClear) {}

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  void Put(int32_t x, int32_t y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) index_[size_t(y * width_ + x)] = c;
  }
  uint8_t At(int32_t x, int32_t y) const { return index_[size_t(y * width_ + x)]; }
  void Fill(const Rect& r, uint8_t c) {
    for (int32_t y = r.y; y < r.y + r.h; ++y)
      for (int32_t x = r.x; x < r.x + r.w; ++x) Put(x, y, c);
  }
  void Panel(const Rect& r) {
    Fill(r, kBorder);
    Fill({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kPanel);
  }
  // One character of the built-in 8 x 8 font (its glyph fills columns 1-5 and rows 0-6), every
  // font pixel `scale` texels, with its cell's top-left at (x, y).
  void Glyph(char c, int32_t x, int32_t y, int32_t scale, uint8_t colour) {
    const auto& bits = kTavSysFontBits[uint8_t(c) & 0x7f];
    for (int32_t row = 0; row < 7; ++row)
      for (int32_t col = 1; col < 6; ++col) {
        if (!(bits[size_t(row)] & (0x80 >> col))) continue;
        Fill({x + (col - 1) * scale, y + row * scale, scale, scale}, colour);
      }
  }
  // A string centred in the rectangle at the largest whole scale that fits (at least 1).
  void Text(const Rect& r, const std::string& text, uint8_t colour) {
    const int32_t n = int32_t(text.size());
    if (n == 0) return;
    const int32_t scale = std::max(1, std::min((r.w - 2) / (6 * n - 1), (r.h - 2) / 7));
    const int32_t w = (6 * n - 1) * scale, h = 7 * scale;
    const int32_t x0 = r.x + (r.w - w) / 2, y0 = r.y + (r.h - h) / 2;
    for (int32_t i = 0; i < n; ++i) Glyph(text[size_t(i)], x0 + i * 6 * scale, y0, scale, colour);
  }
  Bytes Write() const {
    tools::tim2::Picture p;
    p.imageType = 4;
    p.clutType = 3;
    p.width = uint16_t(width_);
    p.height = uint16_t(height_);
    Bytes level(tools::tim2::LevelBytes(4, p.width, p.height, 0));
    for (size_t i = 0; i < index_.size(); ++i)
      level[i / 2] = uint8_t(level[i / 2] | ((index_[i] & 0xF) << ((i & 1) ? 4 : 0)));
    p.levels.push_back(level);
    for (int32_t c = 0; c < 16; ++c) {
      const uint32_t rgba = c < kColours ? kPalette[c] : 0;
      for (int32_t b = 0; b < 4; ++b) p.clut.push_back(uint8_t(rgba >> (8 * b)));
    }
    return tools::tim2::WritePicture(p);
  }

 private:
  int32_t width_, height_;
  std::vector<uint8_t> index_;
};

// What a cut of a texture shows: a glyph, a caption, or (empty text) a framed panel.
struct Cut {
  Rect rect;
  std::string text;
  bool glyph = false;
};

// ---- The cuts of the tables ---------------------------------------------------------------------

// The front sprite rows by the slot their routine draws from, with their captions.
struct FrontRow {
  int32_t row, slot;
  const char* text;
};
constexpr FrontRow kFrontRows[] = {
    {kFrontBackdropTile, 2, ""},
    {kFrontGuideIcon1, 4, "O"},
    {kFrontGuideIcon2, 4, "X"},
    {kFrontGuideCaptionA, 4, "OK"},
    {kFrontGuideCaptionB, 4, "BACK"},
    {kFrontGuideCaptionC, 4, "SELECT"},
    {kFrontRankingPlate, 8, "RANKING"},
    {kFrontRankingCaption, 7, "PRESS X"},
    {kFrontRankingButton, 4, "X"},
    {kFrontStageRoundCaption, 0, "ROUND"},
    {kFrontStagePointsCaption, 0, "PTS"},
    {kFrontStageNumberBox, 0, ""},
    {kFrontStageTotalCaption, 0, "TOTAL"},
    {kFrontTitlePlate, 1, "OPTION"},
    {kFrontSubtitle, 1, "ATTRACT"},
    {kFrontOptionPlate, 9, "ON"},
    {kFrontOptionHelp + 2, 18, "HELP"},
    {kFrontOptionHelp + 3, 18, "HELP"},
    {kFrontOptionHelp + 5, 18, "HELP"},
    {kFrontResultPlate, 14, "RESULT"},
    {kFrontCarSelectPlate, 6, "CAR"},
    {kFrontCarCaption + 0, 6, "CAR A"},
    {kFrontCarCaption + 1, 6, "CAR B"},
    {kFrontCarCaption + 2, 6, "CAR C"},
    {kFrontCarCaption + 3, 6, "CAR D"},
    {kFrontCarCaption + 4, 6, "CAR E"},
    {kFrontCarCaptionLine2 + 0, 6, "SPORT"},
    {kFrontCarCaptionLine2 + 1, 6, "TOURING"},
    {kFrontCarCaptionLine2 + 2, 6, "GT"},
    {kFrontCarCaptionLine2 + 3, 6, "RALLY"},
    {kFrontCarCaptionLine2 + 4, 6, "FORMULA"},
    {kFrontCarCaptionWord, 6, "PLUS"},
};

Rect Of(const FrontSpriteRect& r) { return {r.x, r.y, r.w, r.h}; }

void AddFrontCuts(int32_t slot, std::vector<Cut>* cuts) {
  auto glyph = [&](const FrontSpriteRect& r, char c) { cuts->push_back({Of(r), std::string(1, c), true}); };
  if (slot == 5) {
    for (int32_t k = 0; k < 26; ++k) glyph(FrontSpriteTable[size_t(kFrontLetterFirst + k)], char('A' + k));
    for (int32_t d = 0; d < 10; ++d) glyph(FrontSpriteTable[size_t(kFrontMediumDigits + d)], char('0' + d));
    for (int32_t d = 0; d < 10; ++d) glyph(FrontSpriteTable[size_t(kFrontLargeDigits + d)], char('0' + d));
  }
  if (slot == 0)
    for (int32_t d = 0; d < 10; ++d) glyph(FrontSpriteTable[size_t(kFrontSmallDigits + d)], char('0' + d));
  for (const FrontRow& f : kFrontRows)
    if (f.slot == slot) cuts->push_back({Of(FrontSpriteTable[size_t(f.row)]), f.text, false});
}

// Captions of the title's sprites of the shared table.
std::string TitleCaption(int32_t sprite) {
  static const std::map<int32_t, std::string> kCaptions = {
      {kLayoutTitleLogo, "RACER"},        {kLayoutTitleGroups + 0, "BEGINNER"},
      {kLayoutTitleGroups + 1, "EXPERT"}, {kLayoutTitleGroups + 2, "MASTER"},
      {kLayoutTitleRanking, "RANKING"},   {kLayoutTitleTop, "TOP 24"},
      {kLayoutTitleHeads + 0, "CAR"},     {kLayoutTitleHeads + 1, "RANK"},
      {kLayoutTitleHeads + 2, "TIME"},    {kLayoutTitleHeads + 3, "NAME"},
      {kLayoutTitleSuffixes + 0, "ST"},   {kLayoutTitleSuffixes + 1, "ND"},
      {kLayoutTitleSuffixes + 2, "RD"},   {kLayoutTitleSuffixes + 3, "TH"},
      {kLayoutTitleCars + 0, "CAR A"},    {kLayoutTitleCars + 1, "CAR B"},
      {kLayoutTitleCars + 2, "CAR C"},    {kLayoutTitleCars + 3, "CAR D"},
      {kLayoutTitleCars + 4, "CAR E"},    {kLayoutTitlePress, "PRESS START"},
      {kLayoutTitleNote, "SAMPLE DISC"},  {kLayoutTitleMark, "DEMO"},
      {kLayoutTitleHint, "RACE TIME"},    {kLayoutTitleCourse, "TOP TIMES"},
  };
  const auto it = kCaptions.find(sprite);
  return it == kCaptions.end() ? std::string() : it->second;
}

// The one-player race layer's captions, by sprite (scene 1).
std::string RaceCaption(int32_t sprite) {
  static const std::map<int32_t, std::string> captions = {
      {kLayoutRaceSlash, "/"},          {kLayoutRaceCountdown + 0, "3"},  {kLayoutRaceCountdown + 1, "2"},
      {kLayoutRaceCountdown + 2, "1"},  {kLayoutRaceGo, "GO!"},           {kLayoutRaceSuffixes + 0, "ST"},
      {kLayoutRaceSuffixes + 1, "ND"},  {kLayoutRaceSuffixes + 2, "RD"},  {kLayoutRaceSuffixes + 3, "TH"},
      {kLayoutRaceGear, "GEAR"},        {kLayoutRaceManual, "MT"},        {kLayoutRaceTotal, "TOTAL"},
      {kLayoutRaceExtended, "EXTENDED"}, {kLayoutRacePit, "PIT IN"},      {kLayoutRaceWrongWay, "WRONG WAY"},
      {kLayoutRaceBestLap, "BEST LAP"}, {kLayoutRaceLap, "LAP"},          {kLayoutRaceTime, "TIME"},
      {kLayoutRaceResult, "RESULT"},    {kLayoutRaceTotalTime, "TOTAL TIME"}, {kLayoutRaceFinish, "FINISH"},
      {kLayoutRacePosition, "POSITION"}, {kLayoutRacePos, "POS"},         {kLayoutRaceSpeed, "SPEED"},
      {kLayoutRaceRest, "REST"},        {kLayoutRaceLaps, "LAP"},         {kLayoutRaceTimes, "TIMES"},
      {kLayoutRaceKmh, "KM/H"},         {kLayoutRaceLimit, "TIME"},       {kLayoutRaceClasses + 0, "BEGINNER"},
      {kLayoutRaceClasses + 1, "EXPERT"}, {kLayoutRaceClasses + 2, "MASTER"}, {kLayoutRaceOneCar, "ONE CAR"},
      {kLayoutRaceNeedle, "-"},         {kLayoutRaceArrow, "^"},          {kLayoutRaceDot, ""},
  };
  const auto it = captions.find(sprite);
  return it == captions.end() ? "" : it->second;
}

// The digit runs of the layout tables: their first sprite, with the two time marks after them.
struct DigitRun {
  int32_t scene, first;
};
constexpr DigitRun kDigitRuns[] = {{0, 0}, {1, 8}, {14, 29}};
constexpr int32_t kSharedScene = 0;

void AddLayoutCuts(int32_t scene, int32_t slot, std::vector<Cut>* cuts) {
  if (scene == kSceneVsRace) return;  // its sprites are the one-player layer's, painted with its captions
  const LayoutTables t = Layout_TablesOf(scene);
  for (int32_t i = 0; i < t.sprite_count; ++i) {
    const LayoutSprite& s = t.sprites[i];
    if (s.slot != slot || s.width <= 0 || s.height <= 0) continue;
    Cut cut{{s.u, s.v, s.width, s.height}, "", false};
    for (const DigitRun& run : kDigitRuns) {
      if (run.scene != scene || i < run.first || i >= run.first + 12) continue;
      const int32_t k = i - run.first;
      cut.text = k < 10 ? std::string(1, char('0' + k)) : k == 10 ? "'" : "\"";
      cut.glyph = true;
    }
    if (scene == kSharedScene && i >= kLayoutTitleLetters && i < kLayoutTitleLetters + 29) continue;
    if (!cut.glyph && scene == kSharedScene) cut.text = TitleCaption(i);
    if (!cut.glyph && scene == kSceneRace) cut.text = RaceCaption(i);
    if (!cut.glyph && cut.text.empty()) cut.text = Layout_MenuCaption(scene, i);
    cuts->push_back(cut);
  }
}

// The menus' fixed cut-outs in the menu textures (texture set row 5).
void AddMenuArtCuts(const std::vector<std::pair<int32_t, int32_t>>& places, std::vector<Cut>* cuts) {
  for (const auto& [row, slot] : places) {
    if (row != 5) continue;
    for (const MenuArtRow& a : kMenuArt)
      if (a.slot == slot) cuts->push_back({{a.x, a.y, a.w, a.h}, a.text, false});
  }
}

// The texture set rows a scene's layout table is drawn with (1 title, 2-4 race layers, 5 menus).
std::vector<int32_t> SetRowsOf(int32_t scene) {
  switch (scene) {
    case kSceneTitleDemo: return {1};
    case kSceneRace: return {2, 3};
    case kSceneVsRace: return {4};
    case kSceneRanking: return {1, 2, 3, 4};
    case kSceneCardBoot: case kSceneCardTest: case kSceneMovie: case kSceneProgress: return {};
    default: return {5};
  }
}

// Every (set row, slot) the name stands in.
std::vector<std::pair<int32_t, int32_t>> PlacesOf(const std::string& name) {
  std::vector<std::pair<int32_t, int32_t>> places;
  for (int32_t row = 1; row <= 5; ++row)
    for (int32_t slot = 0; slot < kTextureSlots; ++slot) {
      const char* n = myCF_TextureSets[row][slot];
      if (n != nullptr && Lower(n) == Lower(name)) places.push_back({row, slot});
    }
  return places;
}

Bytes PaintCuts(const std::vector<Cut>& cuts) {
  Sheet s(512, 512);
  for (const Cut& c : cuts)
    if (!c.glyph) s.Panel(c.rect);
  for (const Cut& c : cuts) {
    if (c.glyph) {
      s.Text({c.rect.x - 1, c.rect.y - 1, c.rect.w + 2, c.rect.h + 2}, c.text, kText);
    } else if (!c.text.empty()) {
      s.Text(c.rect, c.text, kText);
    }
  }
  return s.Write();
}

// ---- Menu textures ------------------------------------------------------------------------------

// The environment picture of the reflection shells: a light sky over a dark ground.
Bytes ReflectionPicture() {
  return RacerPicture(64, 64, [](uint32_t, uint32_t y) -> uint32_t {
    const uint32_t l = y < 32 ? 128 - y * 2 : 24;
    return l | l << 8 | std::min(128u, l + 16) << 16 | 0x80u << 24;
  });
}

Bytes PlatePicture(const std::string& text) {
  Sheet s(128, 32);
  s.Panel({0, 0, 128, 32});
  s.Text({2, 2, 124, 28}, text, kText);
  return s.Write();
}

// ---- Models -------------------------------------------------------------------------------------

struct P3 {
  float x, y, z;
};

class Solid {
 public:
  // A quad a, b, c, d (texture corners (0,0), (1,0), (1,1), (0,1)) seen from the side of
  // `normal`, and the same from behind when `both` is set (the texture turned over, so that it
  // reads the right way round from that side too).
  void Quad(P3 a, P3 b, P3 c, P3 d, P3 normal, mw::V4 colour, bool both = false) {
    const P3 p[4] = {a, b, c, d};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i : {0, 1, 2, 0, 2, 3}) Add(p[i], normal, uv[i], colour);
    if (!both) return;
    const float back[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (int i : {0, 2, 1, 0, 3, 2}) Add(p[i], {-normal.x, -normal.y, -normal.z}, back[i], colour);
  }
  void Box(P3 lo, P3 hi, mw::V4 colour) {
    const P3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    Quad(c[0], c[1], c[2], c[3], {0, 0, -1}, colour);
    Quad(c[5], c[4], c[7], c[6], {0, 0, 1}, colour);
    Quad(c[4], c[0], c[3], c[7], {-1, 0, 0}, colour);
    Quad(c[1], c[5], c[6], c[2], {1, 0, 0}, colour);
    Quad(c[4], c[5], c[1], c[0], {0, -1, 0}, colour);
    Quad(c[3], c[2], c[6], c[7], {0, 1, 0}, colour);
  }
  std::vector<mw::Vertex> vertices;

 private:
  void Add(P3 p, P3 n, const float uv[2], mw::V4 colour) {
    mw::Vertex v;
    v.position = {p.x, p.y, p.z, 1};
    v.normal = {n.x, n.y, n.z, 0};
    v.uv = {uv[0], uv[1], 1, 0};
    v.colour = colour;
    vertices.push_back(v);
  }
};

constexpr mw::V4 kNeutral = {128, 128, 128, 128};

// A board of w x h centred on (0, cy, 0) in the x-y plane, facing the viewer, showing
// `texture`. One face: these models are drawn over everything without a depth test, so a back
// face would cover the front one (seen from behind, the board shows its picture turned over).
Bytes Board(float w, float h, float cy, const std::string& texture) {
  Solid s;
  const float x = w / 2, y0 = cy - h / 2, y1 = cy + h / 2;
  s.Quad({-x, y0, 0}, {x, y0, 0}, {x, y1, 0}, {-x, y1, 0}, {0, 0, -1}, kNeutral);
  return mw::Write(mw::Triangles(s.vertices, texture));
}

// The message boards and the logo: texture name, caption, board size and height.
struct BoardLook {
  const char* model;
  const char* texture;
  const char* caption;
  float w, h, cy;
};
// The logo sits below the title's own logo: its board is raised in its own frame so that the
// spinning model shows in the lower part of the field.
constexpr BoardLook kBoards[] = {
    {"orin.bin", "orin_t.tm2", "ORIN", 0.8f, 0.2f, -1.335f},
    {"goal.bin", "goal_t.tm2", "GOAL", 2.0f, 0.5f, 0.0f},
    {"over.bin", "over_t.tm2", "GAME OVER", 2.4f, 0.4f, 0.0f},
    {"next.bin", "next_t.tm2", "NEXT STAGE", 2.4f, 0.4f, 0.0f},
    {"time.bin", "time_t.tm2", "TIME OVER", 2.4f, 0.4f, 0.0f},
};

// The steering wheel: a rim of twelve bars round the centre and three spokes.
Bytes SteeringWheel() {
  Solid s;
  const mw::V4 rim = {40, 40, 48, 128}, spoke = {96, 96, 104, 128};
  constexpr int kSides = 12;
  const float r0 = 1.0f, r1 = 1.2f, d = 0.1f;
  for (int i = 0; i < kSides; ++i) {
    const float a0 = 2 * kPi * float(i) / kSides, a1 = 2 * kPi * float(i + 1) / kSides;
    const P3 in0{r0 * std::cos(a0), r0 * std::sin(a0), -d}, in1{r0 * std::cos(a1), r0 * std::sin(a1), -d};
    const P3 out0{r1 * std::cos(a0), r1 * std::sin(a0), -d}, out1{r1 * std::cos(a1), r1 * std::sin(a1), -d};
    s.Quad(in0, in1, out1, out0, {0, 0, -1}, rim, true);
  }
  s.Box({-1.0f, -0.08f, -d}, {1.0f, 0.08f, d}, spoke);
  s.Box({-0.08f, 0.0f, -d}, {0.08f, 1.0f, d}, spoke);
  s.Box({-0.25f, -0.25f, -d * 1.5f}, {0.25f, 0.25f, d * 1.5f}, {120, 30, 30, 128});
  return mw::Write(mw::Triangles(s.vertices));
}

// The accelerator pedal: a base plate (node 0) and the pedal (node 1) that tips forward and
// back over three keys. The root sits up and to the left of the model's origin, so that the
// pedal shows in the lower right of the course select screen.
Bytes Pedal() {
  mw::Model m;
  Solid base, pedal;
  base.Box({-0.6f, 0.9f, -0.1f}, {0.6f, 1.1f, 0.9f}, {48, 48, 56, 128});
  pedal.Box({-0.4f, -1.0f, -0.05f}, {0.4f, 0.0f, 0.05f}, {110, 110, 120, 128});
  for (const Solid* s : {&base, &pedal}) {
    mw::Geometry g;
    g.vertices = s->vertices;
    mw::Material mat;
    mat.geometries.push_back(g);
    mw::Shape shape;
    shape.materials.push_back(mat);
    m.shapes.push_back(shape);
  }
  m.hierarchy = true;
  m.anime = true;
  mw::Node root;
  root.shape = 0;
  root.transform.translation = {-1.2f, -2.0f, 0, 0};
  mw::Node arm;
  arm.parent = 0;
  arm.shape = 1;
  arm.transform.translation = {0, 0.9f, 0.4f, 0};
  m.nodes = {root, arm};
  mw::Track track;
  track.node = 1;
  for (uint32_t k = 0; k < 3; ++k) {
    mw::Key key;
    key.time = k * 20;
    key.value = arm.transform;
    key.value.rotation = {k == 1 ? 0.45f : 0.0f, 0, 0, 0};
    track.keys.push_back(key);
  }
  m.tracks = {track};
  return mw::Write(m);
}

// A course model of the course select: the course's centre line as a raised ribbon, scaled
// into a box about 6 units across, lying in the x-z plane.
Bytes CourseModel(int32_t course) {
  const auto outline = RacerCourseOutline(course, 96);
  float lo_x = 1e9f, hi_x = -1e9f, lo_z = 1e9f, hi_z = -1e9f;
  for (const auto& [x, z] : outline) {
    lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x), lo_z = std::min(lo_z, z), hi_z = std::max(hi_z, z);
  }
  const float scale = 6.0f / std::max(1.0f, std::max(hi_x - lo_x, hi_z - lo_z));
  const float cx = (lo_x + hi_x) / 2, cz = (lo_z + hi_z) / 2;
  Solid s;
  const mw::V4 road = {100, 100, 110, 128}, ground = {30, 70, 30, 128};
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& a = outline[i];
    const auto& b = outline[(i + 1) % n];
    const float ax = (a.first - cx) * scale, az = (a.second - cz) * scale;
    const float bx = (b.first - cx) * scale, bz = (b.second - cz) * scale;
    float dx = bx - ax, dz = bz - az;
    const float l = std::sqrt(dx * dx + dz * dz);
    if (l <= 0) continue;
    dx /= l, dz /= l;
    const float hw = 0.12f;
    s.Quad({ax - dz * hw, -0.1f, az + dx * hw}, {bx - dz * hw, -0.1f, bz + dx * hw},
           {bx + dz * hw, -0.1f, bz - dx * hw}, {ax + dz * hw, -0.1f, az - dx * hw}, {0, -1, 0}, road, true);
  }
  s.Box({-3.3f, 0.0f, -3.3f}, {3.3f, 0.15f, 3.3f}, ground);
  return mw::Write(mw::Triangles(s.vertices));
}

// The course select's models in the order of the course cursor's positions.
constexpr const char* kCourseModelNames[kCourseCount] = {"bi_sele.bin", "is_sele.bin", "ba_sele.bin",
                                                         "mo_sele.bin", "ac_sele.bin", "be_sele.bin"};

Bytes MenuModel(const std::string& name) {
  for (int32_t p = 0; p < kCourseCount; ++p)
    if (name == kCourseModelNames[p]) return CourseModel(myCF_PositionToCourse(p));
  for (int32_t car = 0; car < 5; ++car) {
    char body[24], shell[24];
    std::snprintf(body, sizeof body, "CarSel%02d.bin", int(car));
    std::snprintf(shell, sizeof shell, "carsel%dr.bin", int(car));
    if (name == body || name == shell) return RacerCarBody(car);
  }
  if (name == "hundle.bin") return SteeringWheel();
  if (name == "ac.bin") return Pedal();
  return {};
}

Bytes MenuTexture(const std::string& name) {
  const std::string n = Lower(name);
  for (int32_t t = 0; t < kCardPictureTextures; ++t)
    if (n == Lower(CardTextureNames[t])) return CardTexture(t);
  if (n == "carref.tm2") return ReflectionPicture();
  for (int32_t c = 0; c < 8; ++c) {
    char form[24], ex[24];
    std::snprintf(form, sizeof form, "form%02d.tm2", int(c));
    std::snprintf(ex, sizeof ex, "formex%02d.tm2", int(c));
    if (n == form) return RacerCarLivery(0, c);
    if (n == ex) return RacerCarLivery(4, c);
  }
  if (n == "cous00.tm2") return PlatePicture("COURSE");
  if (n == "form_t.tm2") return PlatePicture("COLOUR");
  return {};
}

// The names of a set of rows, each once (any letter case), in table order.
std::vector<std::string> SetNames(const std::vector<int32_t>& rows) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (int32_t row : rows)
    for (int32_t slot = 0; slot < kTextureSlots; ++slot) {
      const char* n = myCF_TextureSets[row][slot];
      if (n != nullptr && seen.insert(Lower(n)).second) names.push_back(n);
    }
  return names;
}

void AddTexture(std::vector<FrontFile>* files, std::set<std::string>* seen, const std::string& name, Bytes data) {
  if (!data.empty() && seen->insert(Lower(name)).second) files->push_back({name, std::move(data)});
}

}  // namespace

Bytes FrontTexture(const std::string& name) {
  const auto places = PlacesOf(name);
  if (places.empty()) return MenuTexture(name);
  std::vector<Cut> cuts;
  std::set<std::pair<int32_t, int32_t>> scene_slots;
  std::set<int32_t> front_slots;
  for (const auto& [row, slot] : places) {
    front_slots.insert(slot);
    for (int32_t scene = 0; scene < kSceneCount; ++scene) {
      const auto rows = SetRowsOf(scene);
      if (std::find(rows.begin(), rows.end(), row) != rows.end()) scene_slots.insert({scene, slot});
    }
  }
  for (int32_t slot : front_slots) AddFrontCuts(slot, &cuts);
  for (const auto& [scene, slot] : scene_slots) AddLayoutCuts(scene, slot, &cuts);
  AddMenuArtCuts(places, &cuts);
  return PaintCuts(cuts);
}

std::pair<float, float> CourseMapTexel(int32_t course, float x, float z) {
  const CourseMapCourse& look = CourseMapCourses[size_t(course)];
  return {look.ox + (-0.1f * x) * look.sx / look.k, look.oy + (0.1f * z) * look.sy / look.k};
}

// The course's outline on its map picture: a road line with a border.
Bytes FrontCourseMap(int32_t course) {
  const CourseMapCourse& look = CourseMapCourses[size_t(course)];
  Sheet s(look.w, look.h);
  const auto outline = RacerCourseOutline(course, 2000);
  for (const auto& [size, colour] : {std::pair{5, kBorder}, std::pair{3, kRoad}}) {
    for (const auto& [x, z] : outline) {
      const auto [u, v] = CourseMapTexel(course, x, z);
      s.Fill({int32_t(u) - size / 2, int32_t(v) - size / 2, size, size}, colour);
    }
  }
  return s.Write();
}

std::vector<FrontFile> FrontMenuPackFiles() {
  std::vector<FrontFile> files;
  std::set<std::string> seen;
  for (const std::string& name : SetNames({5})) AddTexture(&files, &seen, name, FrontTexture(name));
  for (int32_t i = 0; i < kMenuTextureCount; ++i)
    AddTexture(&files, &seen, kMenuTextures[i], FrontTexture(kMenuTextures[i]));
  for (int32_t i = 0; i < kMenuModelCount; ++i) files.push_back({kMenuModels[i], MenuModel(kMenuModels[i])});
  return files;
}

std::vector<FrontFile> FrontRacePackFiles() {
  std::vector<FrontFile> files;
  std::set<std::string> seen;
  for (const std::string& name : SetNames({1, 2, 3, 4})) AddTexture(&files, &seen, name, FrontTexture(name));
  for (const BoardLook& b : kBoards) {
    files.push_back({b.model, Board(b.w, b.h, b.cy, b.texture)});
    AddTexture(&files, &seen, b.texture, PlatePicture(b.caption));
  }
  for (int32_t c = 0; c < kCourseCount; ++c) AddTexture(&files, &seen, kCourseMaps[c], FrontCourseMap(c));
  return files;
}

void AddRacerFrontEnd(DiscTree* tree) {
  auto pack = [](const std::vector<FrontFile>& files) {
    std::vector<qdx::PacEntry> entries;
    for (const FrontFile& f : files) entries.push_back({f.name, f.data});
    return qdx::MakePacFile(entries);
  };
  const std::vector<FrontFile> menu = FrontMenuPackFiles(), race = FrontRacePackFiles();
  tree->Add(DiscPathOf(kPackMenu), pack(menu));
  tree->Add(DiscPathOf(kPackRaceSide), pack(race));
  // The 3D parts' models and the textures they name, loose in the directory.
  for (const auto* files : {&menu, &race})
    for (const FrontFile& f : *files) {
      const std::string n = Lower(f.name);
      const bool model = n.size() > 4 && n.substr(n.size() - 4) == ".bin";
      const bool part_texture = n == "carref.tm2" || n.rfind("form", 0) == 0 || n.find("_t.tm2") != std::string::npos;
      std::string path = DiscPathOf(std::string(kMyCF3DDir) + f.name);
      for (char& c : path) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (model || part_texture) tree->Add(path, f.data);
    }
}

}  // namespace mkdisc
