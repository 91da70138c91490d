// The shop's disc data as the program holds it: the shop pack's directory and the paths its
// entries are found by, the model offsets inside its model block, the shop's texture list, the
// label window picture and its image table, and the start offsets of the curtain's falling
// pieces. The sample-disc builder writes the files from these tables.
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

// "ETC00\SHOP.BIN": the model block POL_SHOP (19 shop and 11 curtain-piece models), the curtain
// hierarchy H_SHOP_0, the curtain motion CARTEN and the texture pack SHOP; one empty name after.
extern const char kShopPackPath[];
constexpr int kShopPackEntries = 4;
extern const PackEntry ShopPackEntries[kShopPackEntries];
extern const PackName ShopPackNames[kShopPackEntries + 1];
// The paths the entries are found by: model block, hierarchy, texture pack, motion.
extern const char kShopModelPath[];
extern const char kShopHierarchyPath[];
extern const char kShopTexturePath[];
extern const char kShopMotionPath[];

constexpr int kShopModels = 19;     // 0-17 the items' models, 18 the cursor
constexpr int kCurtainModels = 11;  // 0-8 the fanned pieces, 9 every falling piece, 10 not drawn
extern const uint32_t ShopModelOffsets[kShopModels];
extern const uint32_t CurtainModelOffsets[kCurtainModels];
// The shop's textures (the models and the curtain hierarchy are prepared with it); a zero row ends it.
constexpr int kShopTextureRows = 4;
extern const TavTexEntry ShopTextureTable[kShopTextureRows + 1];

// "ETC\BIN2\SH_WAK.BIN": the label window, one 128 x 128 picture, texture id 16; then an end row.
extern const char kShopLabelPath[];
constexpr int kShopLabelTexture = 16;
extern const TavTexEntry ShopLabelImageTable[2];

// The 42 falling curtain pieces' start offsets (x, y) from the EXIT button's place (320, 273).
constexpr int kFallingPieces = 42;
extern const int16_t FallingPieceStart[kFallingPieces][2];
