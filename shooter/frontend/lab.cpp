/*
 * Steps the lab through its states once a frame and draws its shelf. While shopping, UpdateLab
 * moves the cursor, tests it against the labels, buys on a press and then has ApplyLabChain turn
 * purchases into new offers and rounds. What is offered or owned is read straight from the
 * GameSave words by both buying and drawing, so no copy here can go stale. Drawing runs separately
 * through DrawLab, which also takes the EXIT press and starts the fade that RunLab then waits on.
 * InitLab must fill the places and models before anything is drawn.
 */
#include "shooter/frontend/lab.h"

#include "platform/core/machine.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/world/camera.h"
#include "shooter/frontend/challenge_hub.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/frontend/shelf.h"
#include "shooter/tav/nlsys.h"

int32_t LabState;
float LabOffset;
float LabCursor[3];
ShopPlace LabPlace[kLabItems];
int32_t LabHover[kLabItems];
void* LabModels[kLabModels];

namespace {

constexpr uint32_t kLabClearColour = 0x70d840u;
constexpr int kBuySe = 23;
constexpr int kShopMusic = 4;
constexpr int kHubMusic = 44, kHubMusicSecond = 45;
constexpr int kShopCursorModel = 18;
constexpr float kLabShelfEnd = -612.0f;
constexpr float kUpperPanelY = 185.0f, kLowerPanelY = 361.0f;
constexpr float kExitX = 320.0f, kExitY = 273.0f;
// The shop models of the extra items BARRIER, EVIL WINGS, WILD BEAM, 14WAY SHOT, GRAVITY BOMBS
// and mSMART BOMB (lab items 8-13).
constexpr int kLabShopModels[6] = {12, 13, 14, 15, 16, 17};

[[maybe_unused]] const int g_resetHook = platform::AddResetHook([] {
  LabState = 0;
  LabOffset = 0.0f;
  for (void*& m : LabModels) m = nullptr;
});

bool Pressed(uint16_t bits) { return (GamePads[0].pressed & bits) != 0; }
float PanelY(int item) { return item % 2 == 0 ? kUpperPanelY : kLowerPanelY; }
// Items stand in columns of two, the even one above: items 4 and 5 share x 96 + 176 x 2 = 448, and
// item 13 is at 1152, which the shelf's end offset of -612 brings to 540.
float PlaceX(int item) { return 96.0f + 176.0f * float(item / 2); }

// The projected cursor's y runs at half the scale of the drawing y: the button drawn at 273 is
// tested around 129.5, just as UpdateLab halves PanelY.
bool OverExit(float sx, float sy) { return 280.0f <= sx && sx <= 360.0f && 121.5f <= sy && sy <= 137.5f; }

}  // namespace

bool LabItemOffered(int item) {
  return item >= 0 && item < kLabItems && (GameSave.labOfferMask & (1u << item)) != 0;
}

bool LabItemBought(int item) {
  return item >= 0 && item < kLabItems && (GameSave.LabPurchaseMask & (1u << item)) != 0;
}

bool BuyLabItem(int item) {
  // The bought test keeps a second press from charging twice, and the bank test below keeps the
  // subtraction from going under zero. A refused purchase changes nothing and makes no sound.
  if (!LabItemOffered(item) || LabItemBought(item)) return false;
  const int32_t price = LabItemTable[item].price;
  if (int32_t(GameSave.bank) < price) return false;
  HubLinks.playSe(kBuySe, 0);
  GameSave.LabPurchaseMask |= 1u << item;
  GameSave.bank = uint32_t(int32_t(GameSave.bank) - price);
  return true;
}

// Bits are only ever added, so running it each frame is harmless. With items 0 and 1 bought, it
// offers items 1 and 2 and unlocks the first two rounds; the last round has no successor to offer.
// Item 0's own offer is not set here.
void ApplyLabChain() {
  for (int i = 0; i < kLabNewRounds; ++i) {
    if (!LabItemBought(i)) continue;
    if (i + 1 < kLabNewRounds) GameSave.labOfferMask |= 1u << (i + 1);
    GameSave.roundUnlockMask |= LabRoundUnlockBits[i];
  }
}

void RunLab() {
  switch (LabState) {
    case kLabSetUp:
      InitLab();
      LabState = kLabFadeIn;
      QueueMusic(kShopMusic, 0);
      FadeStart(0, 0, 1);
      break;
    case kLabFadeIn:
      if (FadeStep() == 0) LabState = kLabShopping;
      break;
    case kLabShopping:
      UpdateLab();
      break;
    case kLabFadeOut:
      // Waits for both the picture and the music to fade, so the hub's music is not queued over
      // the shop's.
      if (FadeStep() == 0 && MusicSilent == 1) LabState = kLabHandBack;
      break;
    case kLabHandBack:
      EndLab();
      HubState = kHubFromLab;
      QueueMusic(kHubMusic, kHubMusicSecond);
      FadeStart(0, 0, 1);
      break;
    default:
      break;
  }
}

void InitLab() {
  LabCursor[0] = 320.0f;
  LabCursor[1] = 242.0f;
  LabCursor[2] = 200.0f;
  for (int i = 0; i < kLabNewRounds; ++i) LabModels[i] = HubRoundModels[7 + i];
  for (int i = 0; i < 4; ++i) LabModels[4 + i] = HubExtraModels[i];
  for (int i = 0; i < 6; ++i) LabModels[8 + i] = ShopModels[kLabShopModels[i]];
  LabModels[kLabItems] = HubExtraModels[4];
  for (int i = 0; i < kLabItems; ++i) {
    // The models' y runs opposite to the panels': even items get the larger value here but the
    // smaller PanelY.
    LabPlace[i] = ShopPlace{PlaceX(i), i % 2 == 0 ? 354.0f : 164.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0};
    LabHover[i] = 0;
  }
  LabOffset = 0.0f;
}

void UpdateLab() {
  ShowBank();
  SteerShelfCursor(LabCursor, &LabOffset, LabPlace, kLabItems, kLabShelfEnd);
  float sx, sy;
  ProjectShelfCursor(LabCursor, &sx, &sy);
  const bool act = Pressed(kPadCircle | kPadCross);
  for (int i = 0; i < kLabItems; ++i) {
    const bool over = OverShelfLabel(LabOffset + PlaceX(i), PanelY(i) / 2.0f - 15.5f, sx, sy, 17.5f);
    LabHover[i] = over ? 1 : 0;
    if (over && act) BuyLabItem(i);
  }
  // Comes after the loop, so a purchase opens its successor in the same frame but the press that
  // made it cannot buy both.
  ApplyLabChain();
}

void DrawLab() {
  nlSceneClear(kLabClearColour, kLabClearColour, kLabClearColour);
  UpdateCamera();
  DrawLabScene();
  DrawLabLabels();
}

void DrawLabScene() {
  PutShelfCursor(LabCursor, ShopModels[kShopCursorModel]);
  for (int i = 0; i < kLabItems; ++i) {
    GrowShelfModel(&LabPlace[i], LabHover[i] != 0);
    PutShelfModel(&LabPlace[i], LabModels[LabItemOffered(i) ? i : kLabItems]);
  }
}

void DrawLabLabels() {
  TextDepthMode = 1;
  for (int i = 0; i < kLabItems; ++i) {
    const float x = LabOffset + PlaceX(i), y = PanelY(i);
    DrawShelfPanel(x, y);
    const bool offered = LabItemOffered(i);
    if (offered) {
      ShelfText(LabItemTable[i].first, 2, x - 64.0f, y + 5.0f);
      if (i < kLabNewRounds) ShelfText(LabItemTable[i].second, 1, x - 64.0f, y + 21.0f);
      else ShelfText(LabItemTable[i].second, 2, x - 48.0f, y + 21.0f);
    } else {
      ShelfText("???", 2, x - 64.0f, y + 5.0f);
    }
    ShelfText("$", 1, x - 64.0f, y + 37.0f);
    TextStyle price{x - 64.0f, y + 37.0f, 1, {}, 0.0f, 1.0f, 1.0f, 1.0f};
    DrawNumber(offered ? LabItemTable[i].price : 0, &price);
    if (LabItemBought(i))
      DrawShelfFontPiece(x, y - 35.5f, LabHover[i] != 0 ? 1700.0f : 1750.0f, 0.375f, 0.625f, 1.0f,
                         0.75f, 0.875f);
  }
  float sx, sy;
  ProjectShelfCursor(LabCursor, &sx, &sy);
  const bool lit = OverExit(sx, sy);
  DrawShelfButton(kExitX, kExitY, 0.3125f, lit);
  ShelfText("EXIT", lit ? 0 : 1, 288.0f, 265.0f);
  TextDepthMode = 0;
  DrawHud();
  // The state test stops a further press during the fade from starting it again.
  if (lit && Pressed(kPadCircle | kPadCross) && LabState == kLabShopping) {
    FadeStart(0, 1, 1);
    FadeOutMusic();
    LabState = kLabFadeOut;
  }
}

void EndLab() { LabState = kLabSetUp; }
