// The hub's, the lab's and the gallery's tables. The pack directories, paths, model offsets,
// texture rows and the layout tables are the screens' own; the round, item and entry names are
// the game's content texts.
#include "shooter/data/hub_tables.h"

#include "shooter/data/texture_rows.h"

// Holds each number from 0 to 11 once. The order is plain up to index 6; then index 7 gives 8 and
// so on, and 7 comes last, at index 11.
const int32_t RoundOrderTable[kHubRounds] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 7};
// Two rounds share each column and the columns are 176 apart: index 7 gives 96 + 3 x 176 = 624.
const float RoundPlaceX[kHubRounds] = {96, 96, 272, 272, 448, 448, 624, 624, 800, 800, 976, 976};
const char* const RoundLabels[kHubRounds] = {"ROUND01", "ROUND02", "ROUND03", "ROUND04",
                                             "ROUND05", "ROUND06", "ROUND07", "ROUND08",
                                             "ROUND09", "ROUND10", "ROUND11", "ROUND12"};
// Up to two lines per name. The second is null for a one-line name, so it has to be tested before
// use; only index 3 fills both.
const char* const RoundStageNames[kHubRounds][2] = {
    {"GREENLAND", nullptr}, {"SEA CAVES", nullptr}, {"DUNES", nullptr},  {"FROZEN", "VALLEY"},
    {"SKY TOWN", nullptr},  {"VOLCANO", nullptr},   {"RUINS", nullptr},  {"DEEP SEA", nullptr},
    {"STARFIELD", nullptr}, {"FACTORY", nullptr},   {"THE CORE", nullptr}, {"BOSS RUSH", nullptr},
};

const char kChallPackPath[] = "cdrom0:\\TELVO\\ETC00\\CHALLE.BIN;1";
// The texture pack starts where the model block ends: 0x40 + 0x39800 = 0x39840. A change to the
// first size moves the second offset.
const PackEntry ChallPackEntries[kChallPackEntries] = {{0x40, 0x39800}, {0x39840, 0x31500}};
const PackName ChallPackNames[kChallPackEntries + 1] = {{"POL_SHA"}, {"CHALLE"}, {""}};
// The file name in this path and the next is the matching name in ChallPackNames, so they have to
// change together.
const char kChallModelPath[] = "cdrom0:\\TELVO\\ETC\\BIN2\\POL_SHA.BIN;1";
const char kChallTexturePath[] = "cdrom0:\\TELVO\\ETC\\BIN2\\CHALLE.BIN;1";
// The first twelve models are 0x1420 bytes apart; the thirteenth does not follow that step.
const uint32_t HubRoundModelOffsets[kHubRoundModels] = {
    0xe8b0, 0xfcd0, 0x110f0, 0x12510, 0x13930, 0x14d50, 0x16170,
    0x17590, 0x189b0, 0x19dd0, 0x1b1f0, 0x1c610, 0x247d0};
// The offset 0 is a real one, the model at the very start of the block, and not a mark for a
// missing model.
const uint32_t HubExtraModelOffsets[kHubExtraModels] = {0x2e0e0, 0, 0x27900, 0x1da30, 0x6f90};

// 16-bit textures: two 8 x 8 swatches, the twelve 128 x 64 round pictures, four more swatches
// and a 32 x 32 picture, placed downwards from block 781.
#define ROUND_ROW(k) TexRow(2, 2, 7, 6, 0x100 + 0x4000u * (k), 704 - 64u * (k), 0)
// Image offsets rise row by row while blocks fall. A round picture takes 128 x 64 x 2 = 0x4000
// bytes, 64 blocks: picture 11 starts at 0x2c100 in block 0 and ends at 0x30100, where the next
// swatch begins. A swatch has 0x80 bytes but gets a 256-byte block of its own, and the 32 x 32
// picture fills blocks 768-775, so blocks 0 to 781 are used without gap or overlap.
const TavTexEntry ChallTextureTable[kChallTextureRows + 1] = {
    TexRow(1, 2, 3, 3, 0x0, 781, 0),     TexRow(1, 2, 3, 3, 0x80, 780, 0),
    ROUND_ROW(0), ROUND_ROW(1), ROUND_ROW(2), ROUND_ROW(3), ROUND_ROW(4),  ROUND_ROW(5),
    ROUND_ROW(6), ROUND_ROW(7), ROUND_ROW(8), ROUND_ROW(9), ROUND_ROW(10), ROUND_ROW(11),
    TexRow(1, 2, 3, 3, 0x30100, 779, 0), TexRow(1, 2, 5, 5, 0x30180, 768, 0),
    TexRow(1, 2, 3, 3, 0x30980, 778, 0), TexRow(1, 2, 3, 3, 0x30a00, 777, 0),
    TexRow(1, 2, 3, 3, 0x30a80, 776, 0), {},
};
#undef ROUND_ROW

const char kLabPackPath[] = "cdrom0:\\TELVO\\ETC00\\LABO.BIN;1";
const PackEntry LabPackEntries[kLabPackEntries] = {{0x40, 0x1a200}, {0x1a240, 0x180}};
const PackName LabPackNames[kLabPackEntries + 1] = {{"POL_LABO"}, {"LABO"}, {""}};
const char kLabModelPath[] = "cdrom0:\\TELVO\\ETC\\BIN2\\POL_LABO.BIN;1";
const char kLabTexturePath[] = "cdrom0:\\TELVO\\ETC\\BIN2\\LABO.BIN;1";
const uint32_t LabPackModelOffsets[kLabPackModels] = {0x17590, 0x189b0, 0x19dd0, 0x1b1f0,
                                                      0x2e0e0, 0,       0x1da30, 0x6f90};
const TavTexEntry LabTextureTable[2] = {TexRow(1, 2, 3, 3, 0x0, 0, 0), {}};

// The four new rounds come first, so that an item's index also serves LabRoundUnlockBits. A
// missing second line is a single space here, not null as in RoundStageNames.
const LabItem LabItemTable[kLabItems] = {
    {"NEWROUND", "DEEP SEA", 10000},  {"NEWROUND", "STARFIELD", 15000},
    {"NEWROUND", "FACTORY", 20000},   {"NEWROUND", "THE CORE", 25000},
    {"SOUND", "TEST", 20000},         {"CONTINUE", " ", 100000},
    {"AUTO", "RAPID", 100000},        {"INFLA", " ", 500000},
    {"BARRIER", " ", 100000},         {"EVIL", "WINGS", 200000},
    {"WILD", "BEAM", 200000},         {"14WAY", "SHOT", 200000},
    {"GRAVITY", "BOMBS", 200000},     {"mSMART", "BOMBS", 9999990},
};
// Item i has bit 7 + i, which is also its round's index in RoundStageNames: item 2, FACTORY, has
// 0x200, bit 9.
const uint32_t LabRoundUnlockBits[kLabNewRounds] = {0x80, 0x100, 0x200, 0x400};

const char kGalleryImagePath[] = "cdrom0:\\TELVO\\ETC\\BIN\\GALLERY.BIN;1";
const TavTexEntry GalleryImageTable[2] = {TexRow(1, 2, 6, 6, 0, 0, kGalleryTexture), kTexRowsEnd};

const char* const GalleryEntryNames[kGalleryListEntries] = {
    // 0: the player's ship; 1-34: the small enemies.
    "VEXVEX",     "BUZZER",     "BOBBER",     "DARTER",     "SPINNER",    "HOOPER",
    "HOPPER",     "SWOOPER",    "ROLLER",     "STINGER",    "SENTRY",     "WALKER",
    "DIVER",      "FALLER",     "LURKER",     "DASHER",     "TWISTER",    "WEAVER",
    "CHASER",     "FLAPPER",    "GLIDER",     "CRAWLER",    "LANCER",     "BOMBER",
    "TURRET",     "SPLITTER",   "SKIMMER",    "PECKER",     "HORNET",     "DRIFTER",
    "ORBITER",    "RAKER",      "SPIKER",     "MINER",      "LEAPER",
    // 35-45: the bases.
    "BASE ALPHA", "BASE BETA",  "BASE GAMMA", "BASE DELTA", "BASE EPSIL", "BASE ZETA",
    "BASE ETA",   "BASE THETA", "BASE IOTA",  "BASE KAPPA", "BASE LAMDA",
    // 46-52: bosses 1-7; 53-56: bosses 9-12; 57 and 58: the final boss's head and body.
    "GREAT CRAB", "SEA SERPENT", "SANDWORM",  "ICE GOLEM",  "THUNDERBIRD", "FIRE DRAKE",
    "OLD IDOL",   "DEEP MAW",   "STAR EATER", "IRON GIANT", "HEART CORE", "EMPEROR HEAD",
    "EMPEROR",
};

// Steps between lines vary from 14 to 20, so a height has to be looked up and cannot be computed
// from a fixed pitch.
const float GalleryCursorY[kGalleryLines] = {207,  191,  174,  156,  138,  121,  102,  88,
                                             71,   51,   34,   17,   0,    -17,  -34,  -51,
                                             -71,  -88,  -102, -121, -138, -156, -174, -191};

namespace {

// No row meets two of these tests, so their order is free; a row that meets none, such as 44 or
// 52, gets 700.
constexpr float MaxZoom(int row) {
  if (row == 2 || row == 6 || row == 9 || row == 11 || (row >= 20 && row <= 22) ||
      (row >= 28 && row <= 30))
    return 600;
  if (row == 27 || row == 31 || row == 34) return 650;
  if (row == 33) return 550;
  if (row >= 35 && row <= 43) return 900;
  if (row >= 45 && row <= 48) return 900;
  if (row == 49) return 1500;
  if (row == 50) return 1800;
  if (row == 51 || row == 53 || row == 57) return 900;
  if (row == 54 || row == 56) return 1100;
  return 700;  // rows 0-1, 3-5, 7-8, 10, 12-19, 23-26, 32, 44, 52, 55
}

// The lower limit changes at row 46, where the bosses begin: row 45 gets -2000, and row 50 gets
// 1800 and -5000.
constexpr GalleryZoomLimit Limit(int row) { return {MaxZoom(row), row <= 45 ? -2000.0f : -5000.0f}; }

}  // namespace

#define L4(r) Limit(r), Limit(r + 1), Limit(r + 2), Limit(r + 3)
// Fourteen groups of four cover rows 0-55, and the last two rows are written singly.
const GalleryZoomLimit GalleryZoomLimits[kGalleryRows] = {
    L4(0),  L4(4),  L4(8),  L4(12), L4(16), L4(20), L4(24), L4(28),
    L4(32), L4(36), L4(40), L4(44), L4(48), L4(52), Limit(56), Limit(57),
};
#undef L4

#define P(x, y, z) {x, y, z}
#define P10(x, y, z) P(x, y, z), P(x, y, z), P(x, y, z), P(x, y, z), P(x, y, z), \
                     P(x, y, z), P(x, y, z), P(x, y, z), P(x, y, z), P(x, y, z)
// There is no place for row 0, so row r is at index r - 1: row 35 is at index 34. A place left out
// would still compile, but it would shift all later rows and leave zeros in the last.
const float GalleryPlaces[kGalleryRows - 1][3] = {
    P10(51, 40, 1000),                                   // rows 1-10
    P(51, 15, 1000), P(51, 35, 1000),                    // 11, 12
    P10(51, 40, 1000), P10(51, 40, 1000),                // 13-32
    P(51, 40, 1000), P(51, 40, 1000),                    // 33, 34
    P(81, 50, 500),                                      // 35
    P(81, 40, 500), P(81, 40, 500), P(81, 40, 500),      // 36-38
    P(81, 60, 500), P(81, 60, 500), P(81, 60, 500), P(81, 60, 500),  // 39-42
    P(81, 27, 500), P(81, 27, 500), P(81, 27, 500),      // 43-45
    P(111, 75, 0), P(115, 87, 0), P(105, 80, 100),       // 46-48
    P(155, 100, -1000), P(166, 135, -1000),              // 49, 50
    P(105, 80, 100), P(105, 85, 100),                    // 51, 52
    P(166, 135, -1000),                                  // 53
    P(105, 85, 100), P(105, 85, 100), P(105, 85, 100), P(105, 85, 100),  // 54-57
};
#undef P10
#undef P
// This place and the ship's bring the 57 of GalleryPlaces to 59, the number of names in
// GalleryEntryNames.
const float GalleryHeadPlace[3] = {73, 58, 650};
const float GalleryShipPlace[3] = {51, 40, 1000};
