// The disc data and compiled-in tables of the challenge hub, the lab and the gallery: the hub
// pack "CHALLE" and the lab pack "LABO" with their model offsets and texture lists, the round
// and lab item tables, and the gallery's picture, entry names, cursor lines, zoom limits and
// view places. The sample-disc builder writes the files from these tables.
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

// ---- The challenge hub -------------------------------------------------------------------------
constexpr int kHubRounds = 12;
// Round i + 1 plays stage RoundOrderTable[i] (round 12 is the boss rush).
extern const int32_t RoundOrderTable[kHubRounds];
// The x of each round's place and panel (two rounds a column, even rounds in the upper row).
extern const float RoundPlaceX[kHubRounds];
// "ROUND01" .. "ROUND12".
extern const char* const RoundLabels[kHubRounds];
// Each round's stage name: a first word and, for round 4 only, a second (else null).
extern const char* const RoundStageNames[kHubRounds][2];

// "ETC00\CHALLE.BIN": the model block POL_SHA (the 12 round models, the locked model and five
// models the lab uses) and the texture pack CHALLE; an empty name after.
extern const char kChallPackPath[];
constexpr int kChallPackEntries = 2;
extern const PackEntry ChallPackEntries[kChallPackEntries];
extern const PackName ChallPackNames[kChallPackEntries + 1];
extern const char kChallModelPath[];
extern const char kChallTexturePath[];
constexpr int kHubRoundModels = 13;  // 0-11 the rounds, 12 the locked round
constexpr int kHubExtraModels = 5;
extern const uint32_t HubRoundModelOffsets[kHubRoundModels];
extern const uint32_t HubExtraModelOffsets[kHubExtraModels];
constexpr int kChallTextureRows = 19;
extern const TavTexEntry ChallTextureTable[kChallTextureRows + 1];  // a zero row ends it
constexpr uint32_t kChallTextureHeader = 0xa00;

// "ETC00\LABO.BIN": the model block POL_LABO (eight models, prepared, never drawn) and the
// texture pack LABO.
extern const char kLabPackPath[];
constexpr int kLabPackEntries = 2;
extern const PackEntry LabPackEntries[kLabPackEntries];
extern const PackName LabPackNames[kLabPackEntries + 1];
extern const char kLabModelPath[];
extern const char kLabTexturePath[];
constexpr int kLabPackModels = 8;
extern const uint32_t LabPackModelOffsets[kLabPackModels];
extern const TavTexEntry LabTextureTable[2];  // a zero row ends it
constexpr uint32_t kLabTextureHeader = 0x100;

// ---- The lab -----------------------------------------------------------------------------------
constexpr int kLabItems = 14;
struct LabItem {
  const char* first;
  const char* second;  // items 0-3: the stage name of the round they open
  int32_t price;
};
extern const LabItem LabItemTable[kLabItems];
// The shop item each of lab items 8-13 puts on the shop's shelf, by the shop's lab bit.
constexpr int kLabNewRounds = 4;
// The round-unlock bit each NEWROUND item (0-3) opens: rounds 8-11.
extern const uint32_t LabRoundUnlockBits[kLabNewRounds];

// ---- The gallery -------------------------------------------------------------------------------
constexpr int kGalleryListEntries = 59;
constexpr int kGalleryLines = 24;
constexpr int kGalleryScrollMax = kGalleryListEntries - kGalleryLines;  // 35
constexpr int kGalleryRows = 58;  // 0 the ship, 1-57 the kinds

// "ETC\BIN\GALLERY.BIN": the window pieces and button icons, one 64 x 64 picture, texture 40;
// then an end row.
extern const char kGalleryImagePath[];
constexpr int kGalleryTexture = 40;
extern const TavTexEntry GalleryImageTable[2];

// One name in capitals per list entry.
extern const char* const GalleryEntryNames[kGalleryListEntries];
// The y of the cursor model beside each screen line.
extern const float GalleryCursorY[kGalleryLines];
struct GalleryZoomLimit {
  float max, min;
};
// Indexed by the row shown (0 the ship).
extern const GalleryZoomLimit GalleryZoomLimits[kGalleryRows];
// The view place of kind rows 1-57 (index row - 1).
extern const float GalleryPlaces[kGalleryRows - 1][3];
// Row 53 chosen by entry 57 (the final boss's head) stands here instead.
extern const float GalleryHeadPlace[3];
// The ship's place.
extern const float GalleryShipPlace[3];
