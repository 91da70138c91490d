// The shop's tables. The directory, the paths, the model offsets and the piece offsets are the
// shop's layout; the texture rows are PLACEHOLDER data, kept in step with the sample-disc builder.
#include "shooter/data/shop_tables.h"

#include "shooter/data/texture_rows.h"

const char kShopPackPath[] = "cdrom0:\\TELVO\\ETC00\\SHOP.BIN;1";
const PackEntry ShopPackEntries[kShopPackEntries] = {
    {0x40, 0x149a00}, {0x149a40, 0x3800}, {0x14d240, 0x5160}, {0x1523c0, 0x13380}};
const PackName ShopPackNames[kShopPackEntries + 1] = {{"POL_SHOP"}, {"H_SHOP_0"}, {"CARTEN"},
                                                      {"SHOP"}, {""}};
const char kShopModelPath[] = "cdrom0:\\TELVO\\ETC\\BIN2\\POL_SHOP.BIN;1";
const char kShopHierarchyPath[] = "cdrom0:\\TELVO\\ETC\\BIN2\\H_SHOP_0.BIN;1";
const char kShopTexturePath[] = "cdrom0:\\TELVO\\ETC\\BIN2\\SHOP.BIN;1";
const char kShopMotionPath[] = "cdrom0:\\TELVO\\ETC\\MTB\\CARTEN.MTB;1";

const uint32_t ShopModelOffsets[kShopModels] = {
    0x22940, 0x96920, 0x10d0c0, 0xc8fd0, 0xa4cc0, 0x13dd40, 0x146b0, 0x11d370, 0x7d650, 0xee780,
    0x92330, 0x6da10, 0x12c020, 0x65c00, 0xd98d0, 0,       0x8e7d0, 0xb0de0, 0x75df0};
const uint32_t CurtainModelOffsets[kCurtainModels] = {
    0xfdfd0, 0xf7130, 0x102ae0, 0x10aa40, 0x105c80, 0x1084e0, 0xf9e40, 0xfc960, 0x100880, 0xed640, 0};

// 64 x 64 16-bit textures one after another in the pack and in GS memory (0x2000 bytes, 32
// blocks each).
const TavTexEntry ShopTextureTable[kShopTextureRows + 1] = {
    TexRow(1, 2, 6, 6, 0x0000, 0x00, 0), TexRow(1, 2, 6, 6, 0x2000, 0x20, 1),
    TexRow(1, 2, 6, 6, 0x4000, 0x40, 2), TexRow(1, 2, 6, 6, 0x6000, 0x60, 3), {},
};

const char kShopLabelPath[] = "cdrom0:\\TELVO\\ETC\\BIN2\\SH_WAK.BIN;1";
const TavTexEntry ShopLabelImageTable[2] = {TexRow(2, 2, 7, 7, 0, 0, kShopLabelTexture), kTexRowsEnd};

const int16_t FallingPieceStart[kFallingPieces][2] = {
    {-271, 105}, {303, 104},   {273, 64},    {-271, 64},   {288, 31},    {-271, 17},
    {208, 17},   {-207, 8},    {273, 0},     {303, -14},   {240, -16},   {-207, -33},
    {240, -48},  {-271, -48},  {303, -56},   {208, -63},   {-303, -64},  {176, -79},
    {-207, -79}, {-143, -79},  {273, -95},   {-271, -97},  {112, -111},  {-80, -111},
    {240, -112}, {48, -112},   {-239, -113}, {-143, -113}, {-207, -127}, {-48, -128},
    {303, -128}, {176, -128},  {-112, -144}, {240, -145},  {112, -150},  {-143, -151},
    {-271, -152}, {33, -160},  {-31, -160},  {-223, -160}, {160, -161},  {288, -162},
};
