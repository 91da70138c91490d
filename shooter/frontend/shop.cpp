/*
 * Runs the shop as a frame-driven state machine. OpenShop stocks, prices and places the shelf,
 * then RunShop draws the scene, steps the current state and advances ShopFrame on each call.
 * Drawing comes before the step, so a frame shows the cursor, hover marks and prices left by the
 * previous step. UpdateShop handles the shopping until it switches to the closing state, and
 * CloseShop hands the game back once the music is silent. The shelf is the run of ShopList entries
 * up to the first null row, and ShopPlaces holds the model place for the same index.
 */
#include "shooter/frontend/shop.h"

#include <cstdio>
#include <string_view>

#include "platform/core/machine.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/ship/particles.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/core/world/motion.h"
#include "shooter/data/shop_tables.h"
#include "shooter/frontend/balloon.h"
#include "shooter/frontend/equip_menu.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/frontend/shelf.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/nlview.h"

ShopLinkTable ShopLinks;
int32_t ShopState;
int32_t ShopFrame;
int32_t ShopTimeLeft;
float ShelfOffset;
int32_t ExtraItemCount;
float ShopCursor[3];
uint8_t ExitHighlighted;
float CurtainPoint[3];
// Its meaning depends on the play mode: in arcade play it is the curtain's rise per frame,
// otherwise the amount taken from each moving piece's speedY per frame.
float ShopLift;
ShopCamera ShopSavedCamera;
int32_t ShopMusicStopped;
int32_t ShopEntered;
int32_t ShopPurchaseMade;
int32_t ShopRushVisited;
ShopPlace ShopPlaces[kShopItems];
CurtainPiece CurtainPieces[kCurtainPieces];
void* ShopModelBlock;
void* ShopModels[19];
void* CurtainModels[11];
HierarchyNode* ShopCurtain;
MotionPlayer* ShopCurtainPlayer;
int32_t ShopMotionSlot = -1;
uint32_t ShopGsEnd;

// Uses each of 0 to 17 exactly once, which leaves model 18 for the cursor. The order differs from
// the item ids: item 4, for example, draws model 13.
const int ShopModelIndex[kShopItems] = {0, 1, 2, 3, 13, 4, 5, 6, 14, 15, 7, 8, 9, 10, 16, 17, 12, 11};

namespace {

constexpr int kBossRushStage = 7;
constexpr int kCursorModel = 18;
constexpr int kFallingModel = 9;
constexpr uint32_t kShopClearColour = 0x70d840u;
constexpr int kShopMusic = 4;
constexpr int kBossMusic = 6;
constexpr int kBuySe = 23, kExtraShipSe = 24, kTickSe = 25;
constexpr int kShopSeconds = 30;
constexpr float kExitX = 320.0f, kExitY = 273.0f;
constexpr float kShelfStep = 176.0f, kShelfLeft = 96.0f;
// The last standard column is number 5, at 96 + 5 x 176 = 976. An offset of -432 brings it to 544,
// as far from 640 as the first column is from 0.
constexpr float kShelfEnd = -432.0f;
// Extra scroll by number of extra items, one step of 176 per column they open. One or two extras
// fill column 6 at 1152, so the limit becomes -608 and that column also stops at 544.
constexpr float kExtraWidth[7] = {0, 176, 176, 352, 352, 528, 528};
constexpr float kCurtainRise = 163.0f;
// An Angle16 step of 273, about 1.5 degrees per frame.
constexpr int kSpinStep = 0x111;
// The shelf's extra items in shelf order.
constexpr int kExtraItems[6] = {kBarrier, kEvilWings, kWildBeam, kFourteenWayShot, kGravityBombs,
                                kMicroSmartBomb};
// These 12 ids and the 6 extras add up to kShopItems, so BuildShelf can fill ShopList without
// running past its end.
constexpr int kStandardItems[12] = {0, 1, 2, 3, 5, 6, 7, 10, 11, 12, 13, 17};

void* g_packOutputs[kShopPackEntries];
void* g_treeBlock;
void* g_motionBlock;
// 1 when the visit began with the game frozen by the balloon (its motions paused).
bool g_frozenEntry;

// Initialising this constant registers the reset. The pointers are only forgotten here, not freed;
// FreeShop is what releases the blocks.
[[maybe_unused]] const int g_resetHook = platform::AddResetHook([] {
  ShopState = ShopFrame = ShopTimeLeft = ExtraItemCount = 0;
  ShelfOffset = ShopLift = 0.0f;
  ExitHighlighted = 0;
  ShopMusicStopped = ShopEntered = ShopPurchaseMade = ShopRushVisited = 0;
  ShopModelBlock = nullptr;
  for (void*& m : ShopModels) m = nullptr;
  for (void*& m : CurtainModels) m = nullptr;
  ShopCurtain = nullptr;
  ShopCurtainPlayer = nullptr;
  ShopMotionSlot = -1;
  ShopGsEnd = 0;
  g_treeBlock = g_motionBlock = nullptr;
  g_frozenEntry = false;
});

bool Arcade() { return PlayMode == kArcadePlay; }
bool Pressed(uint16_t bits) { return (GamePads[0].pressed & bits) != 0; }

void SetCurtainMotionHeld(bool held) {
  if (ShopCurtainPlayer == nullptr) return;
  if (held) ShopCurtainPlayer->flags |= kMotionPaused | kMotionHold;
  else ShopCurtainPlayer->flags &= ~uint32_t(kMotionPaused | kMotionHold);
}

// A model at its place when the view holds it.
void PutVisible(void* model) {
  if (model != nullptr && nlObjIsVisible(model)) nlObjPut(model);
}

// Every distinct model of the block is prepared once (curtain model 10 shares shop model 15's
// place and is never drawn).
void PrepareModels(uint32_t gsBase) {
  for (int i = 0; i < kShopModels; ++i)
    if (ShopModels[i] != nullptr) nlObjPrepare(ShopModels[i], gsBase, ShopTextureTable, nullptr, -1);
  for (int i = 0; i < kCurtainModels; ++i) {
    bool shared = false;
    // Shop and curtain models are looked up in the same block, so two slots can hold the same
    // address. Comparing addresses with both tables finds such slots.
    for (int j = 0; j < kShopModels; ++j) shared = shared || ShopModels[j] == CurtainModels[i];
    for (int j = 0; j < i; ++j) shared = shared || CurtainModels[j] == CurtainModels[i];
    if (CurtainModels[i] != nullptr && !shared)
      nlObjPrepare(CurtainModels[i], gsBase, ShopTextureTable, nullptr, -1);
  }
}

void BuildShelf() {
  // A null row ends the shelf, so old rows must go first; otherwise entries from a longer earlier
  // shelf would stay listed behind the new ones. With all 18 items listed there is no null row,
  // and the loops stop at the array's end.
  for (ShopListEntry& e : ShopList) e.row = nullptr;
  int n = 0;
  for (int id : kStandardItems) ShopList[n++].row = &ShopItemTable[id];
  ExtraItemCount = 0;
  if (!Arcade()) {
    const uint32_t lab = GameSave.LabPurchaseMask;
    for (int id : kExtraItems) {
      if ((lab & ItemLabBit[id]) == 0) continue;
      ShopList[n++].row = &ShopItemTable[id];
      ++ExtraItemCount;
    }
  }
}

// Arcade visits get shorter: 30 seconds with no visit counted yet, 20 after one, 10 from then on.
// CloseShop counts the visit, so the current one is not included here.
int32_t VisitSeconds() {
  if (!Arcade()) return kShopSeconds;
  return BalloonVisits <= 0 ? 30 : BalloonVisits == 1 ? 20 : 10;
}

void PriceShelf() {
  for (ShopListEntry& e : ShopList) {
    if (e.row == nullptr) break;
    e.hovered = 0;
    e.priceShown = GetItemPrice(*e.row);
    // An item whose stock has run out goes back on sale. The barrier and the extra ship both map
    // to word 0, which is not a stock of theirs, so their rows are decided separately below.
    if (Ship.weaponStock[ItemStockIndex[e.row->id]] == 0) e.row->sold = 0;
  }
  // A barrier is refused only while it is up with at least 3 hits left. With 2 left it can be
  // bought again, which sets the hits back to 3.
  if (ShopListEntry* barrier = FindShelfEntry(kBarrier))
    barrier->row->sold = Ship.barrier == 1 && Ship.barrierHits >= 3 ? 1 : 0;
  if (ShopListEntry* extra = FindShelfEntry(kExtraShip)) {
    extra->hovered = 0;
    extra->row->sold = PlayMode == kChallengePlay ? 1 : 0;
  }
}

// Fills the shelf column by column, even indexes at y 350 and odd ones at y 154. Index 5 gives
// column 2, so x = 96 + 2 x 176 = 448 in the lower row. Model y grows upwards while label y grows
// downwards, which is why the upper row has the smaller labelY.
void PlaceShelf() {
  for (int k = 0; k < kShopItems && ShopList[k].row != nullptr; ++k) {
    const float x = kShelfLeft + kShelfStep * float(k / 2);
    ShopPlace& p = ShopPlaces[k];
    p.x = x;
    p.y = k % 2 == 0 ? 350.0f : 154.0f;
    p.z = 0.0f;
    p.scaleX = p.scaleY = p.scaleZ = 1.0f;
    ShopList[k].labelX = x;
    ShopList[k].labelY = k % 2 == 0 ? 216.0f : 392.0f;
  }
  ShelfOffset = 0.0f;
}

void PlaceCurtain() {
  CurtainPoint[0] = 320.0f;
  CurtainPoint[1] = 242.0f;
  CurtainPoint[2] = 220.0f;
  if (ShopCurtainPlayer != nullptr) ShopCurtainPlayer->frame = 0.0f;
  // The motion waits at frame 0 until StepCurtainDown releases it, so the curtain hangs still
  // while closed.
  SetCurtainMotionHeld(true);
  for (int i = 0; i < kFallingPieces; ++i) {
    CurtainPiece& p = CurtainPieces[i];
    p = CurtainPiece{};
    p.x = float(FallingPieceStart[i][0]) + kExitX;
    p.y = float(FallingPieceStart[i][1]) + kExitY;
    p.z = 220.0f;
    p.speedY = 10.0f;
    // Pieces left of or at the middle drift right, the others left, so the two halves move towards
    // each other.
    p.speedX = p.x <= 320.0f ? 1.0f : -1.0f;
    // Integer division releases the pieces in groups of six, five frames apart, the last ones
    // first. With 42 pieces, indexes 37 to 41 start at once, 31 to 36 after 5 frames, and index 0
    // waits 35.
    p.delay = ((kFallingPieces - i) / 6) * 5;
  }
  for (int j = 0; j < kFannedPieces; ++j) {
    CurtainPiece& p = CurtainPieces[kFallingPieces + j];
    // The nine pieces start together at the EXIT sign and spread evenly, with speedX running from
    // -2 to 2 in steps of 0.5.
    p = CurtainPiece{kExitX, kExitY, 220.0f, 0, 0, -2.0f + 0.5f * float(j), 3.5f};
  }
}

// Must run before the first DrawShopScene, which overwrites the camera's eye and target heights.
// CloseShop puts the saved view back.
void SaveShopCamera() { SaveShelfCamera(&ShopSavedCamera); }

void RestoreShopCamera() { RestoreShelfCamera(ShopSavedCamera); }

// The music after the shop: the stage's own (the boss rush's own or the boss's in its stage;
// stage 4's export version with the country setting).
void QueueStageMusic() {
  if (StageIndex == kBossRushStage) QueueMusic(BossRushMusic == 1 ? 0 : kBossMusic, 0);
  else if (StageIndex == 4 && CountrySetting != 0) QueueMusic(46, 47);
  else QueueMusic(0, 0);
}

void CloseShop() {
  if (StageIndex == kBossRushStage && ShopRushVisited == 0) {
    GameState = kFlyIn;
    ShopRushVisited = 1;
  } else {
    GameState = kWavePlay;
    // The test is on rows marked sold, not on ShopPurchaseMade. One counted bomb, for example,
    // does not mark its row until ten are owned, so buying it alone does not bring up the menu
    // here.
    if (CountSoldShelfRows(true) > 0) PauseState = 2;
  }
  // The balloon froze the game's motions; without the equip menu, which runs them again as it
  // closes, they run again now.
  if (g_frozenEntry && PauseState != 2) ResumeAllMotions();
  g_frozenEntry = false;
  BuildEquipMenu();
  RestoreShopCamera();
  MusicSilent = 0;
  QueueStageMusic();
  CountShopVisit();
  ShopMusicStopped = 0;
  EffectClear(3);
}

// Lasts a single frame, so the music is queued once. The lift values depend on the frame rate to
// keep the pace similar: the arcade's 4.0 at 60 frames a second is 240 units a second.
void StepOpening() {
  QueueMusic(kShopMusic, 0);
  ShopMusicFlag = 1;
  ShopState = kShopCurtainDown;
  const bool hz60 = FrameRate == 60;
  ShopLift = Arcade() ? (hz60 ? 4.0f : 4.8f) : (hz60 ? 0.25f : 0.3f);
}

void StepCurtainDown() {
  ShopEntered = 1;
  if (ShopFrame != 2 * FrameRate) return;
  // RunShop increments the counter after the step, so -1 makes the next state begin at frame 0.
  ShopFrame = -1;
  ShopState = kShopCurtainRising;
  if (!Arcade()) SetCurtainMotionHeld(false);
}

void StepCurtainRising() {
  if (!Arcade()) {
    // Spreads a rise of 1.5 x 163 = 244.5 units over 2.4 seconds. At 60 frames a second that is
    // 144 steps of about 1.7 units.
    CurtainPoint[1] += 1.5f * kCurtainRise / (2.4f * float(FrameRate));
    for (int i = 0; i < kFallingPieces; ++i) {
      CurtainPiece& p = CurtainPieces[i];
      if (p.delay > 0) {
        --p.delay;
        continue;
      }
      p.x += p.speedX;
      p.y += p.speedY;
      // Speed drops after each move, so a piece first climbs and then falls. From 10 with a lift
      // of 0.25 it climbs for 40 moves, 205 units in all, before turning.
      p.speedY -= ShopLift;
      p.spin += kSpinStep;
    }
    if (ShopFrame >= 10) {
      for (int j = kFallingPieces; j < kCurtainPieces; ++j) {
        CurtainPiece& p = CurtainPieces[j];
        p.x += p.speedX;
        p.y += p.speedY;
        p.speedY -= ShopLift;
      }
    }
  } else {
    // In arcade play the curtain and all its pieces rise together as one sheet; delays, speeds and
    // the curtain's own motion are not used.
    CurtainPoint[1] += ShopLift;
    for (CurtainPiece& p : CurtainPieces) p.y += ShopLift;
  }
  // Frames count from 0, so at 60 frames a second the last rising step is frame 143.
  if (float(ShopFrame) == 2.4f * float(FrameRate) - 1.0f) {
    ShopState = kShopShopping;
    ShopFrame = -1;
    SetCurtainMotionHeld(true);
  }
}

// Takes two passes: the first stops the music once it is silent, the next closes the shop.
// ShopMusicStopped lets the second pass through even if MusicSilent has changed in between.
void StepClosing() {
  if (MusicSilent != 1 && ShopMusicStopped != 1) return;
  if (ShopMusicStopped == 0) {
    StopMusic();
    ShopMusicStopped = 1;
    return;
  }
  CloseShop();
}

void SteerCursor() {
  // The count indexes kExtraWidth, so a value outside 0 to 6 falls back to the widest shelf
  // instead of reading past the table.
  const int extra = ExtraItemCount >= 0 && ExtraItemCount <= 6 ? ExtraItemCount : 6;
  SteerShelfCursor(ShopCursor, &ShelfOffset, ShopPlaces, kShopItems, kShelfEnd - kExtraWidth[extra]);
}

// Names the items that can be bought several times in one visit. Any other item is marked sold by
// its first purchase, so its shown price can wait for PriceShelf at the next visit.
bool RepricedAfterPurchase(int id) {
  return id == kFireBomb || id == kSmartBomb || id == kHeavyBomb || id == kGravityBombs ||
         id == kExtraShip;
}

void Buy(ShopListEntry& e) {
  const int id = int(e.row->id);
  ShopLinks.playSe(id == kExtraShip ? kExtraShipSe : kBuySe, 0);
  // Charges the price on the label, so this must come before the repricing below. Without
  // inflation timesBought stays put and the repeated price is the same.
  Money -= int32_t(e.priceShown);
  if (GameSave.settings.inflation == 1) ++e.row->timesBought;
  if (RepricedAfterPurchase(id)) e.priceShown = GetItemPrice(*e.row);
  ApplyPurchase(id);
  ShopPurchaseMade = 1;
}

void TestShelf(float sx, float sy) {
  const bool act = Pressed(kPadCircle | kPadCross);
  for (ShopListEntry& e : ShopList) {
    if (e.row == nullptr) break;
    // Labels are laid out with y twice the cursor's scale. The result is the panel's centre
    // halved: a labelY of 216 gives 92.5, the same as (216 - 31) / 2.
    const float x = ShelfOffset + e.labelX, y = e.labelY / 2.0f - 15.5f;
    const bool over = OverShelfLabel(x, y, sx, sy, 32.5f);
    e.hovered = over ? 1 : 0;
    // Money is signed and the price unsigned. The sign test comes first because a negative amount
    // would turn into a huge one in the cast.
    if (over && act && Money >= 0 && uint64_t(e.priceShown) <= uint64_t(Money) && e.row->sold == 0)
      Buy(e);
  }
}

// One panel of the label window picture: the quarter for the item's kind.
void DrawLabelPanel(float x, float y, int id) {
  const bool shot = id >= kLaserBeam && id <= kFourteenWayShot;
  const bool bomb = id >= kTwinBombs && id <= kMicroSmartBomb;
  // Picks the quarter by kind: shot weapons top left, bombs bottom left, and engines, barrier and
  // extra ship top right.
  const float u0 = shot || bomb ? 0.0f : 0.5f, v0 = bomb ? 0.5f : 0.0f;
  DrawSpriteAt(kShopLabelTexture, x, y, 2000.0f, 1.25f, 1.015625f, u0, u0 + 0.5f, v0, v0 + 0.5f, 10);
}

void DrawFontPiece(float x, float y, float depth, float scaleX, float u0, float u1, float v0, float v1) {
  DrawShelfFontPiece(x, y, depth, scaleX, u0, u1, v0, v1);
}

void Text(const char* text, int row, float x, float y) { ShelfText(text, row, x, y); }

// Compares whole strings, spaces included, so rewording a suffix in ShopItemTexts also removes the
// "1" drawn after it. The matching texts are those of the four bombs that are bought one at a
// time.
bool EndsInPlus(const char* suffix) {
  return std::string_view(suffix) == " BOMB +" || std::string_view(suffix) == "BOMBS +";
}

void DrawShelfLabel(const ShopListEntry& e) {
  const int id = int(e.row->id);
  const float x = ShelfOffset + e.labelX, y = e.labelY - 31.0f;
  Text(ShopItemTexts[id][0], 2, x - 64, y + 5);
  Text(ShopItemTexts[id][1], 2, x - 64, y + 21);
  if (EndsInPlus(ShopItemTexts[id][1])) Text("1", 1, x + 48, y + 21);
  Text("$", 1, x - 64, y + 37);
  TextStyle price{x - 64, y + 37, 1, {}, 0.0f, 1.0f, 1.0f, 1.0f};
  DrawNumber(int(e.priceShown), &price);
  DrawLabelPanel(x, y, id);
  if (e.row->sold != 0) DrawFontPiece(x, y - 20, 1700.0f, 0.375f, 0.625f, 1.0f, 0.75f, 0.875f);
}

void DrawCurtain() {
  if (ShopCurtain != nullptr && ShopCurtainPlayer != nullptr) {
    nlMatPush(nullptr);
    nlMatTranslate(CurtainPoint[0], CurtainPoint[1], CurtainPoint[2]);
    AnimateHierarchy(ShopCurtainPlayer, ShopCurtain);
    DrawHierarchy(ShopCurtain);
    nlMatPop(1);
  }
  for (int i = 0; i < kCurtainPieces; ++i) {
    const CurtainPiece& p = CurtainPieces[i];
    nlMatPush(nullptr);
    nlMatTranslate(p.x, p.y, p.z);
    if (i < kFallingPieces) {
      nlMatRotZ(p.spin);
      PutVisible(CurtainModels[kFallingModel]);
    } else {
      // The fanned pieces use curtain models 0 to 8, one each, while all falling pieces share
      // model 9.
      PutVisible(CurtainModels[i - kFallingPieces]);
    }
    nlMatPop(1);
  }
}

}  // namespace

void LoadShop() {
  LoadPack(kShopPackPath, PackDirectory{ShopPackEntries, ShopPackNames, g_packOutputs, kShopPackEntries});
  PackBlock models{}, tree{}, texture{}, motion{};
  FindPackEntry(&models, kShopModelPath);
  FindPackEntry(&tree, kShopHierarchyPath);
  FindPackEntry(&texture, kShopTexturePath);
  FindPackEntry(&motion, kShopMotionPath);
  ShopModelBlock = models.block;
  // Model addresses point into the loaded block, so they are valid only until FreeShop releases
  // it.
  for (int i = 0; i < kShopModels; ++i) ShopModels[i] = PackModelAt(models, ShopModelOffsets[i], "POL_SHOP.BIN");
  for (int i = 0; i < kCurtainModels; ++i)
    CurtainModels[i] = PackModelAt(models, CurtainModelOffsets[i], "POL_SHOP.BIN");
  ShopCurtain = nullptr;
  if (tree.block != nullptr && models.block != nullptr) {
    ShopCurtain = static_cast<HierarchyNode*>(tree.block);
    RelocateHierarchy(ShopCurtain, tree.block, tree.size, models.block, models.size, "H_SHOP_0.BIN");
  }
  // The upload must precede the preparation calls, which need the base it returns. The hierarchy
  // has been relocated by then, so its nodes can be prepared too.
  const uint32_t base = UploadTexturePack(&texture, &GsTexPointer, ShopTextureTable, "SHOP.BIN");
  PrepareModels(base);
  if (ShopCurtain != nullptr) PrepareHierarchy(ShopCurtain, base, ShopTextureTable);
  ShopMotionSlot = -1;
  ShopCurtainPlayer = nullptr;
  if (motion.block != nullptr) {
    ShopMotionSlot = AddMotionFile(motion.block, motion.size, "CARTEN.MTB");
    if (ShopMotionSlot >= 0) ShopCurtainPlayer = CreateMotionPlayer(ShopMotionSlot, 0);
  }
  LoadImageFile(kShopLabelPath, &GsTexPointer, ShopLabelImageTable);
  // Taken after both the texture pack and the label picture have moved GsTexPointer on, so it
  // marks the end of everything the shop uploaded.
  ShopGsEnd = GsTexPointer;
  ShopState = kShopCurtainDown;
  g_treeBlock = tree.block;
  g_motionBlock = motion.block;
  for (void* block : {models.block, tree.block, motion.block})
    if (block != nullptr) KeepBlockTemporarily(block);
  for (ShopItemRow& row : ShopItemTable) row.timesBought = 0;
  ShopRushVisited = 0;  // a new game: the boss rush's first shop is still to come
}

void FreeShop() {
  MyFree(ShopModelBlock);
  MyFree(g_treeBlock);
  // The player goes before the motion block it was created from, and the table slot is cleared
  // afterwards so that it does not keep pointing at freed memory.
  if (ShopCurtainPlayer != nullptr) FreeMotionPlayer(ShopCurtainPlayer);
  if (g_motionBlock != nullptr) {
    MyFree(g_motionBlock);
    if (ShopMotionSlot >= 0 && ShopMotionSlot < kMotionTableSize) MotionTable[ShopMotionSlot] = nullptr;
    --MotionTableCount;
  }
  ShopModelBlock = g_treeBlock = g_motionBlock = nullptr;
  for (void*& m : ShopModels) m = nullptr;
  for (void*& m : CurtainModels) m = nullptr;
  ShopCurtain = nullptr;
  ShopCurtainPlayer = nullptr;
  ShopMotionSlot = -1;
}

void OpenShop() {
  BuildShelf();
  ShopTimeLeft = VisitSeconds() * FrameRate;
  // Needs the rows BuildShelf has just listed, because it stops at the first null row.
  PriceShelf();
  PlaceShelf();
  ShopCursor[0] = 320.0f;
  ShopCursor[1] = 242.0f;
  ShopCursor[2] = 200.0f;
  PlaceCurtain();
  SaveShopCamera();
  ShopState = kShopOpening;
  ShopFrame = 0;
  // Read before the boss-rush line below can clear PauseState; CloseShop needs to know later
  // whether motions were frozen on entry.
  g_frozenEntry = PauseState == 3;
  if (StageIndex == kBossRushStage && PauseState != 0) PauseState = 0;
  StopMusic();
  ShopMusicStopped = 0;
  FreeAllPopups();
}

void RunShop() {
  nlSceneClear(kShopClearColour, kShopClearColour, kShopClearColour);
  nlSceneBegin(nlEnvGetDefault(), 0);
  nlObjPutReset();
  DrawShopScene();
  DrawShopHud();
  nlObjPutFlush();
  nlSceneEnd();
  // Clearing depth here keeps the shop's models from hiding the HUD, which is drawn as a second
  // scene after the step and so sees any change the step made.
  nlSceneClearZ();
  switch (ShopState) {
    case kShopOpening: StepOpening(); break;
    case kShopCurtainDown: StepCurtainDown(); break;
    case kShopCurtainRising: StepCurtainRising(); break;
    case kShopShopping: UpdateShop(); break;
    case kShopClosing: StepClosing(); break;
    default: break;
  }
  ++ShopFrame;
  nlSceneBegin(nlEnvGetDefault(), 0);
  nlObjPutReset();
  DrawHud();
  nlObjPutFlush();
  nlSceneEnd();
}

void UpdateShop() {
  float sx, sy;
  // The position is taken before steering, so hits are tested where the cursor was just drawn, not
  // where it moves next.
  ProjectShelfCursor(ShopCursor, &sx, &sy);
  SteerCursor();
  TestShelf(sx, sy);
  const bool overExit = 300.0f <= sx && sx <= 360.0f && 128.5f <= sy && sy <= 144.5f;
  // Comes after TestShelf, so a purchase that brings Money to exactly 0 closes the shop in the
  // same frame. Time and an empty purse need no button; EXIT does.
  if (overExit || ShopTimeLeft <= 0 || Money == 0) {
    ExitHighlighted = 1;
    if (Pressed(kPadCircle | kPadCross) || ShopTimeLeft <= 0 || Money == 0) {
      ShopState = kShopClosing;
      FadeOutMusic();
    }
  } else {
    ExitHighlighted = 0;
  }
  --ShopTimeLeft;
  // Ticks on each whole second left, except 0. From 1800 frames at 60 a second, the first tick
  // comes at 1740 and the last at 60.
  if (ShopTimeLeft > 0 && FrameRate > 0 && ShopTimeLeft % FrameRate == 0) ShopLinks.playSe(kTickSe, 0);
}

void DrawShopScene() {
  CameraRecord& cam = CameraRecords[CurrentCamera];
  // Holds the view level with the EXIT sign, midway between the shelf's rows, whatever height the
  // game's camera had.
  if (cam.eye[1] != kExitY) cam.eye[1] = kExitY;
  if (cam.target[1] != kExitY) cam.target[1] = kExitY;
  for (int k = 0; k < kShopItems && ShopList[k].row != nullptr; ++k)
    GrowShelfModel(&ShopPlaces[k], ShopList[k].hovered != 0);
  UpdateCamera();
  PutShelfCursor(ShopCursor, ShopModels[kCursorModel]);
  for (int k = 0; k < kShopItems && ShopList[k].row != nullptr; ++k)
    PutShelfModel(&ShopPlaces[k], ShopModels[ShopModelIndex[ShopList[k].row->id]]);
  if (ShopState == kShopOpening || ShopState == kShopCurtainDown || ShopState == kShopCurtainRising)
    DrawCurtain();
}

void DrawShopHud() {
  TextDepthMode = 1;
  Text("TIME", 1, 264, 84);
  char seconds[16];
  // The counter can reach -1 in the frame that closes the shop. Division truncates towards zero,
  // so the display still reads 00.
  std::snprintf(seconds, sizeof seconds, "%02d", FrameRate > 0 ? ShopTimeLeft / FrameRate : 0);
  Text(seconds, 0, 344, 84);
  for (const ShopListEntry& e : ShopList) {
    if (e.row == nullptr) break;
    DrawShelfLabel(e);
  }
  const bool lit = ExitHighlighted != 0;
  DrawFontPiece(kExitX, kExitY, 2000.0f, 0.3125f, lit ? 0.3125f : 0.0f, lit ? 0.625f : 0.3125f, 0.875f, 1.0f);
  Text("EXIT", lit ? 0 : 1, 288, 265);
  TextDepthMode = 0;
}

int ShopEquipRequest() { return ShopRushVisited; }
