/*
 * Fills the live save record with its starting values, sums its bytes for the checksum and puts
 * out-of-range settings back to their defaults. After a reset the record is all zero until
 * InitSaveDefaults runs. Nothing here stores the checksum, so a caller has to sum again after
 * changing a field.
 */
#include "shooter/frontend/saverecord.h"

#include <cstring>

#include "platform/core/machine.h"

GameSaveRecord GameSave;

namespace {

constexpr uint32_t kDefaultLives = 3;
constexpr uint32_t kDefaultLevel = 1;
constexpr uint8_t kDefaultInflation = 1;
constexpr uint32_t kDefaultRoundUnlock = 0x87f;  // rounds 1-7 and 12
constexpr uint32_t kDefaultLabOffer = 0xfff1;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  std::memset(&GameSave, 0, sizeof GameSave);
  GameLevel = 1;
});

}  // namespace

void InitSaveDefaults() {
  for (auto& table : GameSave.rankings) {
    for (int j = 0; j < kRankingRows; ++j) {
      RankingRow& row = table[j];
      // Gives 12000 down to 2000 in steps of 2000; the formula would reach 0 at row 6, so that row
      // gets 1000 instead.
      row.score = j < 6 ? uint32_t(12000 - 2000 * j) : 1000u;
      // Row 0 becomes ABC, row 1 DEF and row 6 STU; the fourth byte is not touched.
      for (int k = 0; k < 3; ++k) row.name[k] = char('A' + 3 * j + k);
      row.round = j < 3 ? 1 : 0;
    }
  }
  GameSettings& s = GameSave.settings;
  s.lives = kDefaultLives;
  s.level = kDefaultLevel;
  s.buttonLayout = 0;
  s.country = 0;
  s.soundOutput = 0;
  s.continueOn = 0;
  s.inflation = kDefaultInflation;
  s.autoRapid = 0;
  GameSave.roundUnlockMask = kDefaultRoundUnlock;
  GameSave.bank = 0;
  GameSave.LabPurchaseMask = 0;
  GameSave.labOfferMask = kDefaultLabOffer;
  GameSave.galleryMaskLow = 1;
  GameSave.galleryMaskHigh = 0;
}

uint32_t SaveChecksumOf(const GameSaveRecord& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < kSaveSummedBytes; ++i) sum += bytes[i];
  return sum;
}

uint32_t SaveChecksum() { return SaveChecksumOf(GameSave); }

int RepairSettings(GameSaveRecord* record) {
  GameSettings& s = record->settings;
  int changed = 0;
  auto fix32 = [&](uint32_t& v, uint32_t lo, uint32_t hi, uint32_t def) {
    if (v < lo || v > hi) {
      v = def;
      ++changed;
    }
  };
  auto flag = [&](uint8_t& v, uint8_t def) {
    if (v > 1) {
      v = def;
      ++changed;
    }
  };
  fix32(s.lives, 1, 5, kDefaultLives);
  fix32(s.level, 0, 2, kDefaultLevel);
  // The default of 1 is given here because InitSaveDefaults does not set the frequency.
  fix32(s.frequency, 0, 1, 1);
  flag(s.buttonLayout, 0);
  flag(s.country, 0);
  flag(s.soundOutput, 0);
  flag(s.continueOn, 0);
  flag(s.inflation, kDefaultInflation);
  flag(s.autoRapid, 0);
  return changed;
}
