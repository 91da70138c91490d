/*
 * Runs the screen on which the player picks the next challenge round, one frame per call of
 * RunChallengeHub. StepHub moves HubState on, and the state held at the start of the frame decides
 * which layer is drawn. The models come from two packs loaded by HubLoaderBody, and the shelf is
 * set up only once the loader is no longer busy. Presses on rounds are taken in
 * UpdateChallengeHub, those on the two buttons in DrawHubLabels after the update. StartRound and
 * LeaveChallengeHub are the two ways out; both free the packs and set HubState back to
 * kHubStartLoad, so the next visit loads them again.
 */
#include "shooter/frontend/challenge_hub.h"

#include "platform/core/machine.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/startup/frameloop.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/frontend/balloon.h"
#include "shooter/frontend/equip_menu.h"
#include "shooter/frontend/lab.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/frontend/shelf.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"

HubLinkTable HubLinks;
int32_t HubState;
int32_t HubFrame;
float HubOffset;
float HubCursor[3];
int32_t SelectedRound;
ShopPlace RoundPlace[kHubRounds];
int32_t RoundHover[kHubRounds];
ShopCamera HubSavedCamera;
void* HubRoundModels[kHubRoundModels];
void* HubExtraModels[kHubExtraModels];
void* LabPackModels[kLabPackModels];
void* HubModelBlock;
void* LabModelBlock;
uint32_t HubGsPointer;

namespace {

constexpr uint32_t kHubClearColour = 0x70d840u;
constexpr uint32_t kBlack = 0x80000000u;
constexpr int kChooseSe = 23;
constexpr int kHubMusic = 44, kHubMusicSecond = 45;
constexpr int kShopCursorModel = 18;
// The index just past the twelve rounds in HubRoundModels; DrawHubScene puts this model in the
// place of a locked round.
constexpr int kLockedModel = 12;
constexpr float kHubShelfEnd = -432.0f;
constexpr float kUpperPanelY = 185.0f, kLowerPanelY = 361.0f;
constexpr float kExitX = 264.0f, kStoreX = 376.0f, kButtonY = 273.0f;

void* g_challOutputs[kChallPackEntries];
void* g_labOutputs[kLabPackEntries];

// Drops the pointers without MyFree. The cursor and the round places are not reset here, because
// InitChallengeHub fills them before the shelf is used.
[[maybe_unused]] const int g_resetHook = platform::AddResetHook([] {
  HubState = HubFrame = SelectedRound = 0;
  HubOffset = 0.0f;
  HubModelBlock = LabModelBlock = nullptr;
  for (void*& m : HubRoundModels) m = nullptr;
  for (void*& m : HubExtraModels) m = nullptr;
  for (void*& m : LabPackModels) m = nullptr;
  HubGsPointer = 0;
});

bool Pressed(uint16_t bits) { return (GamePads[0].pressed & bits) != 0; }
// Even rounds have the upper panel and odd ones the lower, so neighbouring rounds alternate
// between the two rows.
float PanelY(int round) { return round % 2 == 0 ? kUpperPanelY : kLowerPanelY; }

// A pack of a model block and a texture pack: the models at their offsets, the textures sent at
// the hub's GS word (which then advances), every model prepared against them.
void* LoadModelPack(const char* path, const PackDirectory& dir, const char* modelPath,
                    const char* texturePath, const TavTexEntry* table, const uint32_t* offsets,
                    void** models, int count) {
  // Fills the directory's outputs, which the two lookups below search, so it has to come first.
  LoadPack(path, dir);
  PackBlock block{}, texture{};
  FindPackEntry(&block, modelPath);
  FindPackEntry(&texture, texturePath);
  for (int i = 0; i < count; ++i) models[i] = PackModelAt(block, offsets[i], modelPath);
  // Sends the textures before any model is prepared, since the preparation needs their base.
  // HubGsPointer moves on, which puts the next pack's textures behind these.
  const uint32_t base = UploadTexturePack(&texture, &HubGsPointer, table, texturePath);
  for (int i = 0; i < count; ++i) {
    bool repeat = false;
    // Two offsets may lead to the same model, and a model is prepared once only. With models A, B,
    // A the third is found at j = 0 and skipped.
    for (int j = 0; j < i; ++j) repeat = repeat || models[j] == models[i];
    if (models[i] != nullptr && !repeat) nlObjPrepare(models[i], base, table, nullptr, -1);
  }
  // The models lie inside this block, so the caller keeps it and frees it as a whole.
  return block.block;
}

// The hub's and the lab's layers: the fade's cover, then the screen.
void DrawHubLayer() {
  FadeDraw();
  DrawChallengeHub();
}

void DrawLabLayer() {
  FadeDraw();
  DrawLab();
}

// FadeStep stands first because it also advances the fade and must run every frame. With the
// operands swapped the fade would stand still until the music had gone silent.
bool FadeEndedAndSilent() { return FadeStep() == 0 && MusicSilent == 1; }

void StartRound() {
  FreeHubAssets();
  GameState = kStageStart;
  // A selection outside the table falls back to its first entry, so the table is never read out of
  // range.
  StageIndex = RoundOrderTable[SelectedRound >= 0 && SelectedRound < kHubRounds ? SelectedRound : 0];
  // The packs have just been freed, so the next visit has to begin with a load.
  HubState = kHubStartLoad;
  GameLevel = 1;
  // The stage is played with a copy of the bank, and the money earned starts from the same sum.
  MoneyEarned = Money = int32_t(GameSave.bank);
  BalloonActive = 0;
  ShopEntered = ShopPurchaseMade = 0;
  LateBossFlag = BossRushActive = 0;
  BalloonVisits = 0;
  BalloonThreshold = 2000;
  SetBalloonThreshold();
  Lives = 1;
}

void StepHub() {
  switch (HubState) {
    case kHubStartLoad:
      // Starts the loading; the next state shows the loading scene for as long as LoaderBusy is
      // set. The models must not be used before that.
      RunLoaderBody(HubLoaderBody);
      PickLoadingScene();
      HubState = kHubLoading;
      break;
    case kHubLoading:
      if (LoaderBusy != 0) {
        RunLoadingScene();
        break;
      }
      HubFrame = 0;
      HubState = kHubShelf;
      InitChallengeHub();
      break;
    case kHubShelf:
      // Counts up to FrameRate and stays there. Until then the shelf is shown but takes no input.
      // Coming back from the lab does not restart the count.
      if (HubFrame < FrameRate) ++HubFrame;
      UpdateChallengeHub();
      break;
    case kHubFromLab:
      if (FadeStep() == 0) HubState = kHubShelf;
      break;
    case kHubToLab:
      if (FadeEndedAndSilent()) HubState = kHubLab;
      break;
    case kHubToLeave:
      if (FadeEndedAndSilent()) {
        StopMusic();
        HubState = kHubLeaving;
      }
      break;
    case kHubToRound:
      if (FadeEndedAndSilent()) {
        StopMusic();
        HubState = kHubStartRound;
      }
      break;
    case kHubLab:
      RunLab();
      break;
    case kHubLeaving:
      LeaveChallengeHub();
      break;
    case kHubStartRound:
      StartRound();
      break;
    default:
      break;
  }
}

bool DrawsHub(int32_t state) {
  return state == kHubShelf || state == kHubLeaving || state == kHubFromLab || state == kHubToLab ||
         state == kHubToLeave || state == kHubToRound;
}

}  // namespace

void ShowBank() { Money = int32_t(GameSave.bank); }

bool RoundUnlocked(int round) {
  // The range is tested before the shift, since shifting by a negative or too large round is
  // undefined. With a mask of 5, rounds 0 and 2 are open.
  return round >= 0 && round < kHubRounds && (GameSave.roundUnlockMask & (1u << round)) != 0;
}

void RunChallengeHub() {
  ShowBank();
  // Kept from before the step, so drawing follows the state in which the frame began. The frame
  // that ends the loading, for example, does not draw the shelf yet.
  const int32_t state = HubState;
  StepHub();
  if (DrawsHub(state)) DrawSceneLayer(DrawHubLayer);
  if (state == kHubLab && (LabState == kLabFadeIn || LabState == kLabFadeOut || LabState == kLabShopping))
    DrawSceneLayer(DrawLabLayer);
  // Both states end the hub. The fade is reset after the last drawing, because the hub's layers
  // draw the fade themselves.
  if (state == kHubLeaving || state == kHubStartRound) FadeReset();
}

void HubLoaderBody(void*) {
  // Each load starts again from the same place, so repeated visits reuse the texture memory.
  HubGsPointer = GsTexPointer;
  // Round and extra models share one pack, so their offsets are joined and loaded in one call. The
  // extra models follow the 13 round models: extra model 0 is at index 13.
  void* models[kHubRoundModels + kHubExtraModels] = {};
  uint32_t offsets[kHubRoundModels + kHubExtraModels];
  for (int i = 0; i < kHubRoundModels; ++i) offsets[i] = HubRoundModelOffsets[i];
  for (int i = 0; i < kHubExtraModels; ++i) offsets[kHubRoundModels + i] = HubExtraModelOffsets[i];
  HubModelBlock = LoadModelPack(kChallPackPath,
                                PackDirectory{ChallPackEntries, ChallPackNames, g_challOutputs, kChallPackEntries},
                                kChallModelPath, kChallTexturePath, ChallTextureTable, offsets, models,
                                kHubRoundModels + kHubExtraModels);
  for (int i = 0; i < kHubRoundModels; ++i) HubRoundModels[i] = models[i];
  for (int i = 0; i < kHubExtraModels; ++i) HubExtraModels[i] = models[kHubRoundModels + i];
  LabModelBlock = LoadModelPack(kLabPackPath,
                                PackDirectory{LabPackEntries, LabPackNames, g_labOutputs, kLabPackEntries},
                                kLabModelPath, kLabTexturePath, LabTextureTable, LabPackModelOffsets,
                                LabPackModels, kLabPackModels);
  // Comes last, when all model pointers are filled, because StepHub goes on to the shelf once the
  // loader is no longer busy.
  FinishLoaderBody();
}

void InitChallengeHub() {
  // Taken before the hub moves the camera; LeaveChallengeHub puts it back.
  SaveShelfCamera(&HubSavedCamera);
  HubCursor[0] = 338.0f;
  HubCursor[1] = 233.0f;
  HubCursor[2] = 200.0f;
  for (int i = 0; i < kHubRounds; ++i) {
    // Heights in the scene run against those of the panels: an even round stands at 354 here,
    // while PanelY gives its panel 185.
    RoundPlace[i] = ShopPlace{RoundPlaceX[i], i % 2 == 0 ? 354.0f : 164.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0};
    RoundHover[i] = 0;
  }
  HubOffset = 0.0f;
  SelectedRound = 0;
  QueueMusic(kHubMusic, kHubMusicSecond);
}

void ChooseRound(int round) {
  HubLinks.playSe(kChooseSe, 0);
  HubState = kHubToRound;
  FadeOutMusic();
  FadeStart(0, 1, 1);
  // Compares with the last round before that is overwritten below. Choosing round 3 three times
  // running gives 0, 10 and 20; a different round then gives 0 again.
  ItemBonus = round == HubLastRound ? ItemBonus + 10 : 0;
  SelectedRound = HubLastRound = round;
}

void UpdateChallengeHub() {
  ShowBank();
  if (HubFrame < FrameRate) return;
  SteerShelfCursor(HubCursor, &HubOffset, RoundPlace, kHubRounds, kHubShelfEnd);
  float sx, sy;
  ProjectShelfCursor(HubCursor, &sx, &sy);
  const bool act = Pressed(kPadCircle | kPadCross);
  for (int i = 0; i < kHubRounds; ++i) {
    // The cursor is compared at half the panel's height: 185 becomes 77 for the upper row and 361
    // becomes 165 for the lower.
    const bool over = OverShelfLabel(HubOffset + RoundPlaceX[i], PanelY(i) / 2.0f - 15.5f, sx, sy, 17.5f);
    RoundHover[i] = over ? 1 : 0;
    // A locked round still lights up under the cursor, but a press on it does nothing.
    if (over && act && RoundUnlocked(i)) {
      ChooseRound(i);
      break;
    }
  }
}

void DrawChallengeHub() {
  nlSceneClear(kHubClearColour, kHubClearColour, kHubClearColour);
  UpdateCamera();
  DrawHubScene();
  DrawHubLabels();
}

void DrawHubScene() {
  // The cursor model belongs to the shop, so the shop's models have to stay loaded while the hub
  // is shown.
  PutShelfCursor(HubCursor, ShopModels[kShopCursorModel]);
  for (int i = 0; i < kHubRounds; ++i) {
    GrowShelfModel(&RoundPlace[i], RoundHover[i] != 0);
    PutShelfModel(&RoundPlace[i], HubRoundModels[RoundUnlocked(i) ? i : kLockedModel]);
  }
}

void DrawHubLabels() {
  // Holds for the shelf's panels, texts and buttons; it is set back to 0 before DrawHud.
  TextDepthMode = 1;
  for (int i = 0; i < kHubRounds; ++i) {
    const float x = HubOffset + RoundPlaceX[i], y = PanelY(i);
    DrawShelfPanel(x, y);
    ShelfText(RoundLabels[i], 2, x - 64.0f, y + 5.0f);
    if (RoundUnlocked(i)) {
      ShelfText(RoundStageNames[i][0], 1, x - 64.0f, y + 21.0f);
      // The second line of a name is optional and is null when the name fits on one.
      if (RoundStageNames[i][1] != nullptr) ShelfText(RoundStageNames[i][1], 1, x - 48.0f, y + 37.0f);
    } else {
      ShelfText("+++", 1, x - 64.0f, y + 21.0f);
    }
  }
  float sx, sy;
  ProjectShelfCursor(HubCursor, &sx, &sy);
  // Each button reaches 40 to both sides: EXIT covers 224 to 304 and STORE 336 to 416, so they are
  // never lit together.
  const auto over = [&](float x) { return x - 40.0f <= sx && sx <= x + 40.0f && 122.5f <= sy && sy <= 141.5f; };
  const bool exitLit = over(kExitX), storeLit = over(kStoreX);
  DrawShelfButton(kExitX, kButtonY, 0.3125f, exitLit);
  DrawShelfButton(kStoreX, kButtonY, 0.375f, storeLit);
  ShelfText("EXIT", exitLit ? 0 : 1, 232.0f, 265.0f);
  ShelfText("STORE", storeLit ? 0 : 1, 336.0f, 265.0f);
  TextDepthMode = 0;
  DrawHud();
  // The update runs earlier in the frame. If it has just chosen a round, HubState has changed and
  // the same press cannot work a button too. The test also keeps presses out while the hub is
  // drawn during a fade.
  if (!Pressed(kPadCircle | kPadCross) || HubState != kHubShelf || HubFrame < FrameRate) return;
  if (exitLit) {
    HubState = kHubToLeave;
    FadeOutMusic();
    FadeStart(1, 1, 1);
  } else if (storeLit) {
    HubState = kHubToLab;
    FadeOutMusic();
    FadeStart(0, 1, 1);
  }
}

void LeaveChallengeHub() {
  RestoreShelfCamera(HubSavedCamera);
  SceneState = kSceneSave;
  GameState = kGameStart;
  PauseState = 0;
  PlayMode = kNormalPlay;
  ResetStockAndMoney();
  FreeHubAssets();
  FreeShop();
  UnloadShotModel();
  // No round is -1, so the first choice of the next challenge finds no match and sets the item
  // bonus to 0.
  HubLastRound = -1;
  HubState = kHubStartLoad;
  // Ends with an empty scene cleared to black.
  nlSceneBegin(nlEnvGetDefault(), 0);
  nlSceneClear(kBlack, kBlack, kBlack);
  nlSceneEnd();
}

void FreeHubAssets() {
  MyFree(HubModelBlock);
  MyFree(LabModelBlock);
  // The model pointers lead into the two freed blocks, so they are all cleared along with them.
  HubModelBlock = LabModelBlock = nullptr;
  for (void*& m : HubRoundModels) m = nullptr;
  for (void*& m : HubExtraModels) m = nullptr;
  for (void*& m : LabPackModels) m = nullptr;
}
