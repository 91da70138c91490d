// The title's tables. The rest rotations and part positions are the logo's design; the object
// offsets, the texture layouts and the track values are PLACEHOLDER data, kept in step with the
// sample-disc builder, which writes the files from these tables.
#include "shooter/data/title_tables.h"

#include <array>
#include <cmath>
#include <vector>

#include "shooter/data/texture_rows.h"

namespace {

// Slots of the model block: the bases and letters 0xa000 bytes each, every piece frame 0x800.
constexpr uint32_t kBigSlot = 0xa000, kFrameSlot = 0x800;
constexpr uint32_t kModelBlockSize = (kLogoBases + kLogoLetters) * kBigSlot + 115 * kFrameSlot;

constexpr std::array<uint32_t, kLogoObjects> ObjectOffsets() {
  std::array<uint32_t, kLogoObjects> out{};
  for (int i = 0; i < kLogoBases + kLogoLetters; ++i) out[size_t(i)] = uint32_t(i) * kBigSlot;
  for (int i = kLogoBases + kLogoLetters; i < kLogoObjects; ++i)
    out[size_t(i)] = (kLogoBases + kLogoLetters) * kBigSlot +
                     uint32_t(i - kLogoBases - kLogoLetters) * kFrameSlot;
  return out;
}
constexpr std::array<uint32_t, kLogoObjects> kOffsets = ObjectOffsets();

// The track lengths: letters 0-6, then pieces 0-4 (piece 0's first track), then piece 0's
// second track.
constexpr int kTrackLengths[kLogoParts + 1] = {705, 700, 720, 721, 670, 720, 720,
                                               106, 720, 720, 720, 720, 720};

}  // namespace

const char kTitlePackPath[] = "cdrom0:\\TELVO\\ETC00\\T_ROGO.BIN;1";
const PackEntry TitlePackEntries[2] = {{0x40, kModelBlockSize},
                                       {0x40 + kModelBlockSize, 0x1000 + 0x1400}};
const PackName TitlePackNames[3] = {{"POL_ROGO"}, {"TITLE"}, {""}};

// 16-bit textures one after another in the pack and in GS memory (a 32 x 32 image is 0x800
// bytes, 8 blocks; a 16 x 16 image 0x200 bytes, 2 blocks).
const TavTexEntry TitleTextureTable[5] = {
    TexRow(1, 2, 5, 5, 0x000, 0, 0), TexRow(1, 2, 4, 4, 0x800, 8, 1),
    TexRow(1, 2, 5, 5, 0xa00, 10, 2), TexRow(1, 2, 4, 4, 0x1200, 18, 3), {},
};

const uint32_t LogoObjectOffsets[kLogoObjects] = {
#define O(i) kOffsets[i]
#define O8(i) O(i), O(i + 1), O(i + 2), O(i + 3), O(i + 4), O(i + 5), O(i + 6), O(i + 7)
    O8(0),   O8(8),   O8(16),  O8(24),  O8(32),  O8(40),  O8(48),  O8(56),
    O8(64),  O8(72),  O8(80),  O8(88),  O8(96),  O8(104), O8(112), O(120), O(121), O(122), O(123),
#undef O8
#undef O
};

int LogoPieceObject(int piece) {
  int n = kLogoBases + kLogoLetters;
  for (int j = 0; j < piece; ++j) n += kLogoPieceFrames[j];
  return n;
}

const char kOptionCaptionPath[] = "cdrom0:\\TELVO\\ETC\\BIN2\\OP_CAP.BIN;1";
// A 16-bit image of 64 x 64 fills one page (0x2000 bytes, 0x20 blocks).
const TavTexEntry OptionCaptionTable[kOptionCaptionTiles + 1] = {
#define T(i) TexRow(1, 2, 6, 6, (i) * 0x2000u, (i) * 0x20u, kOptionCaptionFirstId + (i))
#define T8(i) T(i), T(i + 1), T(i + 2), T(i + 3), T(i + 4), T(i + 5), T(i + 6), T(i + 7)
    T8(0), T8(8), T8(16), T8(24), T8(32), T8(40), T(48), T(49), T(50), T(51), T(52), kTexRowsEnd,
#undef T8
#undef T
};

#define H(t) {t, 1}, {t, 2}
#define W(t) {t, 0}
const OptionCaption OptionCaptions[2][6] = {
    {
        {{H(45), H(46), {47, 1}}, 5},
        {{H(48), H(49), {50, 1}}, 5},
        {{H(51), H(52), {53, 1}}, 5},
        {{W(54), W(55), W(56), W(57), W(58), W(59), H(60)}, 8},
        {{H(61), H(62), H(63)}, 6},
        {{H(64), H(65), H(66)}, 6},
    },
    {
        {{W(67), W(68), W(69), W(70), W(71), W(72), W(73), W(74)}, 8},
        {{W(75), W(68), W(77), W(78), W(79), W(80)}, 6},
        {{W(82), W(83), W(84), W(86), W(87)}, 5},
        {{{90, 1}, {91, 1}, {92, 1}, {93, 1}, {94, 1}, {95, 1}, {96, 1}}, 7},
        {{H(64), H(65), H(66)}, 6},
        {{}, 0},
    },
};
#undef H
#undef W

const char kBadgePath[] = "cdrom0:\\TELVO\\ETC\\BIN\\BADGE.BIN;1";
// The 256 x 32 tile spans four pages side by side.
const TavTexEntry BadgeImageTable[3] = {
    TexRow(4, 2, 8, 5, 0x0000, 0x000, 110),
    TexRow(1, 2, 5, 5, 0x4000, 0x080, 111),
    kTexRowsEnd,
};

const LogoTrackRow LogoRestRotation[kLogoParts] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
    {-33.0024f, 0, -150.0f},
    {-29.2209f, 0, 113.5314f},
    {-28.0749f, 0, 94.853f},
    {24.8664f, 0, 43.1721f},
    {-75.745f, 161.6888f, -2.0914f},
};

const LogoTrackRow LogoPartPosition[kLogoParts] = {
    {-137.753f, -47.0709f, -3.571f},   {-134.032f, -52.3318f, -5.0339f},
    {-124.524f, -56.1249f, -7.9859f},  {-121.449f, -57.036f, -8.4696f},
    {109.9839f, -61.7032f, -13.2278f}, {146.8343f, 34.8799f, -17.4649f},
    {148.44f, 30.5335f, -19.8667f},    {119.6944f, -63.1168f, -10.1787f},
    {118.0336f, -42.0085f, -20.9519f}, {114.5599f, -30.8999f, -26.8257f},
    {116.4587f, -22.8605f, -25.9716f}, {129.6555f, -15.3824f, -25.3487f},
};

LogoTrack LogoTrackOf(int part, int track) {
  // Each track swings its part away from the rest rotation and back: a letter nods about x, a
  // piece wobbles about x and z. Built once, on first use.
  static const std::vector<std::vector<LogoTrackRow>> tracks = [] {
    std::vector<std::vector<LogoTrackRow>> out;
    for (int t = 0; t <= kLogoParts; ++t) {
      const int owner = t < kLogoParts ? t : kLogoLetters;
      const int n = kTrackLengths[t];
      const LogoTrackRow rest = LogoRestRotation[owner];
      std::vector<LogoTrackRow> rows(size_t(n), rest);
      for (int k = 1; k + 1 < n; ++k) {
        const double s = double(k) / double(n - 1);
        const double bump = std::sin(3.14159265358979 * s);
        if (owner < kLogoLetters) {
          rows[size_t(k)].x = float(8.0 * std::sin(6.28318530717959 * s));
        } else {
          rows[size_t(k)].x = rest.x + float(20.0 * bump * std::sin(12.566 * s));
          rows[size_t(k)].z = rest.z + float(30.0 * bump);
        }
      }
      out.push_back(std::move(rows));
    }
    return out;
  }();
  if (part < 0 || part >= kLogoParts || track < 0 || track > 1 ||
      (track == 1 && part != kLogoLetters))
    return {nullptr, 0};
  const std::vector<LogoTrackRow>& rows = tracks[size_t(track == 1 ? kLogoParts : part)];
  return {rows.data(), int(rows.size())};
}
