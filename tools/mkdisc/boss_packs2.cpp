/*
 * Models seven further bosses and packs them with the writer shared with the first five.
 * Boss2PackFile checks the kind, BossModels picks the routine that builds the object list, and
 * BossPackFromObjects places the list by the boss's offset table. The lists are positional: a
 * model added, dropped or moved shifts those after it to other offsets, and a changed count makes
 * the writer throw. Damage looks take their colours from Boss2Colour, while the texture pack gets
 * its colour from BossColour inside the writer.
 */
#include "tools/mkdisc/boss_packs2.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "shooter/data/boss_resources.h"
#include "tools/mkdisc/boss_packs.h"
#include "tools/tav/tav_writer.h"

namespace mkdisc {

namespace {

constexpr float kTurn = 6.2831853f;
constexpr Rgb kHurt{0xf0, 0x20, 0x20};
constexpr Rgb kWhite{0xf0, 0xf0, 0xf0};
constexpr Rgb kGrey{0x60, 0x60, 0x68};

// Halves each channel, so {0x60, 0x60, 0x68} becomes {0x30, 0x30, 0x34}; the hue stays nearly the
// same.
Rgb Darker(Rgb c) { return {uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2)}; }

std::vector<uint8_t> BoxModel(Vec3 centre, Vec3 half, Rgb colour) { return BossBox(centre, half, colour); }
std::vector<uint8_t> BallModel(Vec3 centre, float r, Rgb colour) { return BossBall(centre, r, colour); }

// `turn` counts whole turns, not radians or degrees: 0.25 gives a point on +y.
Vec3 Around(float radius, float turn, float z = 0) {
  return {radius * std::cos(turn * kTurn), radius * std::sin(turn * kTurn), z};
}

// BOSS006: five eye bodies, the lid, the satellite and the boss-rush satellite.
std::vector<std::vector<uint8_t>> Boss006() {
  std::vector<std::vector<uint8_t>> out;
  // Rows 0-4 are the bodies, followed by one row each for the lid and the two satellites: 8
  // objects.
  for (int look = 0; look < 5; ++look) out.push_back(BallModel({0, 0, 0}, 40, Boss2Colour(40, look)));
  out.push_back(BoxModel({0, 24, -24}, {44, 18, 4}, kGrey));  // lid
  out.push_back(BallModel({0, 0, 0}, 14, Boss2Colour(40, 0)));
  out.push_back(BoxModel({0, 0, 0}, {12, 12, 12}, kWhite));
  return out;
}

// BOSS007: 30 blocks of the 6 x 5 grid, modelled in place, in six looks.
std::vector<std::vector<uint8_t>> Boss007() {
  static const float kColumns[6] = {-275, -167, -54, 54, 167, 275};
  static const float kRows[5] = {220, 100, 0, -100, -220};
  std::vector<std::vector<uint8_t>> out;
  // Looks are the outer loop, so block b at look L is row 30 * L + b, 180 rows in all. Block 8 at
  // look 2 is row 68.
  for (int look = 0; look < 6; ++look)
    for (int b = 0; b < 30; ++b) {
      // b % 6 is the column and b / 6 the row, counted from the top: block 8 is column 2, row 1,
      // at (-54, 100).
      const Rgb c = Boss2Colour(41, look);
      // Column and row are added to make a chequerboard, which keeps neighbouring blocks apart by
      // colour. Block 8 has 1 + 2 = 3, odd, so it is darker.
      out.push_back(BoxModel({kColumns[b % 6], kRows[b / 6], 0}, {50, 55, 20},
                             (b / 6 + b % 6) % 2 == 0 ? c : Darker(c)));
    }
  return out;
}

// BOSS008: B0-B4, H0-H7, the eye and its flash, the mouth frames M0-M14, E0 and E1.
std::vector<std::vector<uint8_t>> Boss008() {
  std::vector<std::vector<uint8_t>> out;
  const Rgb body = Boss2Colour(42, 0);
  out.push_back(BoxModel({0, 0, 0}, {220, 110, 60}, body));            // B0
  out.push_back(BoxModel({0, 60, -70}, {120, 30, 10}, Darker(body)));  // B1
  out.push_back(BoxModel({0, -120, 0}, {260, 12, 80}, kGrey));         // B2
  out.push_back(BoxModel({0, 0, 0}, {220, 110, 60}, Darker(body)));    // B3
  out.push_back(BallModel({0, 0, 0}, 110, {0xf8, 0xe0, 0x60}));        // B4
  out.push_back(BoxModel({0, 0, 0}, {18, 14, 14}, kGrey));             // H0
  // These are H1-H7, so H(k) shows look k - 1; the grey H0 above has no damage colour.
  for (int look = 0; look < 7; ++look)
    out.push_back(BoxModel({0, 0, 0}, {18, 14, 14}, Boss2Colour(42, look)));
  out.push_back(BoxModel({8, 6, -15}, {4, 3, 2}, kWhite));
  out.push_back(BoxModel({8, 6, -15}, {4, 3, 2}, kHurt));
  for (int f = 0; f < 15; ++f) {
    Mesh m;
    // The half height of the mouth grows from 2 at frame 0 to 13.2 at frame 14.
    const float open = 2.0f + float(f) * 0.8f;
    m.Triangle({18, 0, -15}, {30, open, -15}, {30, -open, -15}, kHurt);
    // The same three corners in the opposite order, so the flat mouth has a face towards either
    // side.
    m.Triangle({18, 0, -15}, {30, -open, -15}, {30, open, -15}, kHurt);
    out.push_back(m.Bytes());
  }
  out.push_back(BallModel({0, 0, 8}, 90, {0xf8, 0xf8, 0x80}));         // E0
  out.push_back(BallModel({0, 0, 0}, 60, {0xf8, 0xf8, 0xc0}));         // E1
  return out;
}

// BOSS009: 2 x 19 pieces of the main body, 5 main bodies, 4 units, 3 fittings, head and link.
std::vector<std::vector<uint8_t>> Boss009() {
  std::vector<std::vector<uint8_t>> out;
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 19; ++k) {
      // Five columns of pieces, 18 apart; the last row has four, as 19 = 3 * 5 + 4. Piece 18 is
      // column 3, row 3, at (18, 18). Whole pieces of half size 9 just touch, and the smaller set
      // leaves gaps of 6.
      const Vec3 at{float(k % 5 - 2) * 18.0f, float(k / 5 - 2) * 18.0f, 0};
      const Rgb c = Boss2Colour(43, 0);
      out.push_back(BoxModel(at, row == 0 ? Vec3{9, 9, 9} : Vec3{6, 6, 6}, row == 0 ? c : Darker(c)));
    }
  for (int look = 0; look < 5; ++look) out.push_back(BoxModel({0, 0, 0}, {40, 36, 30}, Boss2Colour(43, look)));
  // Starts one look on, so the units use looks 1-4 and none has the boss's own colour.
  for (int look = 0; look < 4; ++look) out.push_back(BoxModel({0, 0, 0}, {58, 38, 30}, Boss2Colour(43, look + 1)));
  out.push_back(BoxModel({0, 44, 0}, {20, 8, 20}, kGrey));   // F0
  out.push_back(BoxModel({0, 0, -32}, {10, 10, 4}, kWhite)); // F1
  out.push_back(BoxModel({0, 0, -32}, {10, 10, 4}, kGrey));  // F2
  out.push_back(BallModel({0, 0, 0}, 18, Boss2Colour(43, 2)));
  out.push_back(BoxModel({0, 0, 0}, {12, 6, 6}, kGrey));
  out.push_back(BoxModel({0, 0, 0}, {1, 1, 1}, kGrey));      // the unused slot
  return out;
}

// BOSS010: 2 x 17 body pieces, the stem, five pairs of arm parts (look 4 folded), two rings,
// the seed and the fragment. An arm points along 67.5 degrees, its pod 88 out.
std::vector<std::vector<uint8_t>> Boss010() {
  std::vector<std::vector<uint8_t>> out;
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 17; ++k) {
      // Piece 0 is the middle and 1-16 stand round it 22.5 degrees apart; piece 16 has made a full
      // turn and lies on +x.
      const Vec3 at = k == 0 ? Vec3{0, 0, 0} : Around(28, float(k) / 16.0f);
      const Rgb c = Boss2Colour(44, 0);
      out.push_back(BoxModel(at, row == 0 ? Vec3{10, 10, 10} : Vec3{7, 7, 7}, row == 0 ? c : Darker(c)));
    }
  out.push_back(BoxModel({0, -80, 10}, {6, 60, 6}, {0x40, 0xa0, 0x40}));  // the stem
  // Around takes turns, so the degrees are divided by 360: 67.5 becomes 0.1875.
  const float dir = 67.5f / 360.0f;
  for (int look = 0; look < 5; ++look) {
    // Folding halves the distance but keeps the direction: the pod moves from about (33.7, 81.3)
    // to (16.8, 40.7).
    const float reach = look == 4 ? 0.5f : 1.0f;
    const Rgb c = Boss2Colour(44, look);
    out.push_back(BoxModel(Around(55 * reach, dir), {10, 10, 10}, c));
    out.push_back(BallModel(Around(88 * reach, dir), 16, c));
  }
  for (int ring = 0; ring < 2; ++ring) {  // two bars across the body
    // Both boxes go into one mesh because the pair takes a single row of the table. It is written
    // with Bytes, so no centre of its own is set here.
    Mesh m;
    const float r = ring == 0 ? 60.0f : 45.0f;
    m.Box({r, 0, -6}, {6, 6, 6}, ring == 0 ? kGrey : kWhite);
    m.Box({-r, 0, -6}, {6, 6, 6}, ring == 0 ? kGrey : kWhite);
    out.push_back(m.Bytes());
  }
  out.push_back(BallModel({0, 0, 0}, 8, {0xc0, 0xf0, 0x40}));
  out.push_back(BoxModel({0, 0, 0}, {4, 4, 4}, {0xf0, 0xc0, 0x40}));
  return out;
}

// BOSS011: seven rows of 15 body objects (looks 0-4, the whole and the broken pieces), two
// centres, the ball and the spoke.
std::vector<std::vector<uint8_t>> Boss011() {
  std::vector<std::vector<uint8_t>> out;
  for (int row = 0; row < 7; ++row)
    for (int k = 0; k < 15; ++k) {
      // Same pattern as BOSS010 with 14 pieces on the ring, so the divisor is 14 and not 15; piece
      // 0 is the middle.
      const Vec3 at = k == 0 ? Vec3{0, 0, 0} : Around(36, float(k) / 14.0f);
      // Rows 0-4 are damage looks. Rows 5 and 6 go back to look 0, and row 6 is also smaller and
      // darker.
      const Rgb c = row < 5 ? Boss2Colour(45, row) : Boss2Colour(45, 0);
      out.push_back(BoxModel(at, row == 6 ? Vec3{6, 6, 6} : Vec3{10, 10, 10}, row == 6 ? Darker(c) : c));
    }
  out.push_back(BallModel({0, 0, -12}, 16, kWhite));
  out.push_back(BallModel({0, 0, -12}, 16, kHurt));
  out.push_back(BallModel({0, 0, 0}, 13, {0x60, 0x80, 0xe0}));
  out.push_back(BoxModel({0, 0, 0}, {9, 9, 9}, {0xe0, 0x60, 0x20}));
  return out;
}

// BOSS012: F0 and F1, eight bodies, 2 x 24 body pieces, 2 x 15 shell pieces, the satellite.
std::vector<std::vector<uint8_t>> Boss012() {
  std::vector<std::vector<uint8_t>> out;
  out.push_back(BoxModel({0, 56, 0}, {60, 6, 30}, kGrey));
  out.push_back(BoxModel({0, -56, 0}, {60, 6, 30}, kGrey));
  for (int look = 0; look < 8; ++look) out.push_back(BoxModel({0, 0, 0}, {70, 48, 40}, Boss2Colour(46, look)));
  // Each set writes its full-size row before its small one, so the rows run 24, 24, 15, 15.
  for (int set = 0; set < 2; ++set) {
    const int count = set == 0 ? 24 : 15;
    for (int row = 0; row < 2; ++row)
      for (int k = 0; k < count; ++k) {
        // k / 6 is an integer division, done before 1.5 is taken off to centre the four rows.
        // Piece 7 is column 1, row 1, at (-36, -12). The second set is 5 x 3 at z 30.
        const Vec3 at = set == 0 ? Vec3{float(k % 6 - 2.5f) * 24.0f, float(k / 6 - 1.5f) * 24.0f, 0}
                                 : Vec3{float(k % 5 - 2) * 20.0f, float(k / 5 - 1) * 20.0f, 30};
        const Rgb c = set == 0 ? Boss2Colour(46, 0) : kGrey;
        out.push_back(BoxModel(at, row == 0 ? Vec3{11, 11, 11} : Vec3{7, 7, 7}, row == 0 ? c : Darker(c)));
      }
  }
  out.push_back(BallModel({0, 0, 0}, 20, Boss2Colour(46, 3)));
  return out;
}

// Kind 46 and any unlisted kind end in Boss012, so the range has to be checked by the caller, as
// Boss2PackFile does.
std::vector<std::vector<uint8_t>> BossModels(int kind) {
  switch (kind) {
    case 40: return Boss006();
    case 41: return Boss007();
    case 42: return Boss008();
    case 43: return Boss009();
    case 44: return Boss010();
    case 45: return Boss011();
    default: return Boss012();
  }
}

}  // namespace

Rgb Boss2Colour(int kind, int look) {
  // Steps of 3 modulo 7 give the seven kinds seven different hues and set neighbouring kinds well
  // apart: kind 41 is 3/7 of a turn from kind 40.
  const float h = float((kind - 40) * 3 % 7) / 7.0f * kTurn;
  auto channel = [&](float phase) { return 0x80 + 0x60 * std::cos(h + phase); };
  const float t = float(look) / 7.0f;
  // A straight blend from the boss's own channel to kHurt, reached in full at look 7. Kind 40
  // starts near {224, 80, 80} and is about {230, 59, 59} at look 3. A look above 7 would go past
  // kHurt.
  auto mix = [&](float own, uint8_t hurt) { return uint8_t(own + (float(hurt) - own) * t); };
  return {mix(channel(0), kHurt.r), mix(channel(kTurn / 3), kHurt.g), mix(channel(2 * kTurn / 3), kHurt.b)};
}

std::vector<uint8_t> Boss2PackFile(int kind) {
  // Comes first because BossModels would build BOSS012 for a wrong kind and the resource pointer
  // is dereferenced below.
  if (kind < 40 || kind > 46) throw std::logic_error("kind " + std::to_string(kind) + " is not a boss of BOSS006-BOSS012");
  return BossPackFromObjects(*BossKindResource(kind), BossModels(kind));
}

void AddBoss2Packs(DiscTree* tree) {
  for (int kind = 40; kind <= 46; ++kind) tree->Add(BossPackPath(kind), Boss2PackFile(kind));
}

}  // namespace mkdisc
