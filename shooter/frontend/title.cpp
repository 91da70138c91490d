/*
 * Runs the title scene as a state machine that TitleLoop advances one step per call. A load picks
 * a backdrop stage and fetches its data, the logo models and the textures; once the loader is
 * idle, the ship and camera are set up and the prompt, menu or options are drawn with the drifting
 * backdrop. An idle prompt leads to two ranking pages, after which the data is released and loaded
 * again with the next backdrop. Choosing a mode sets SceneState and releases the same data.
 * TitleIdleCounter times both the prompt and the ranking pages, so it is cleared at each change
 * between them.
 */
#include "shooter/frontend/title.h"

#include "platform/core/console.h"
#include "platform/core/kernel.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/startup/frameloop.h"
#include "shooter/core/startup/startup.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/data/stage_view.h"
#include "shooter/frontend/options.h"
#include "shooter/frontend/ranking.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/frontend/titlelogo.h"
#include "shooter/stages/scenery.h"
#include "shooter/stages/stage_blocks.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"

// 0 starts a load, 2 waits for it, 1 is the title screen, and 3 and 4 are the two ranking pages.
uint8_t TitleState;
uint8_t TitleMenuCursor;
int32_t TitleIdleCounter;
float TitlePromptAlpha;
uint8_t TitlePromptRising;
int32_t TitleBackdropSlot;
int32_t TitleBackdropPicked;
// Loading, drawing, the clear colour and unloading all index their tables with this, so it must
// not change between PickTitleBackdrop and LeaveTitle.
int32_t TitleBackdropStage;
// Owned here and released by FreeTitleModel; the LogoObjects entries come from this block and are
// cleared with it.
void* TitleModelBlock;
uint32_t TitleGsPointer;
int32_t GalleryState;

const char* const TitleMenuTable[kTitleMenuEntries] = {"NORMAL", "ARCADE", "CHALLENGE", "GALLERY",
                                                      "OPTIONS"};
// Order matters: TitleBackdropCount opens the first 4, 5 or 6 entries, so stages 9 and 11 are the
// ones that depend on the lab mask.
const int32_t TitleBackdropTable[kTitleBackdrops] = {0, 2, 4, 6, 9, 11};

namespace {

constexpr int kIdleSeconds = 20;
constexpr int kRankingSeconds = 10;
constexpr int kCoinDepositSe = 12;
constexpr float kPromptStep = 0.02f;

void* g_titleOutputs[2];

// The loader thread's sleeps, only when it runs as a thread (a body run inline does not sleep).
void SleepIfThread() {
  if (LoaderBusy != 0) ee::SleepThread();
}

TextStyle Style(float x, float y, int row, float alpha) {
  TextStyle s{};
  s.x = x;
  s.y = y;
  s.colourRow = uint8_t(row);
  s.inset = 1.0f;
  s.alpha = alpha;
  s.scaleX = s.scaleY = 1.0f;
  return s;
}

void Text(const char* text, float x, float y, int row, float alpha = 1.0f) {
  TextStyle s = Style(x, y, row, alpha);
  DrawText(text, &s);
}

// Every pass of the title: a scene on the default environment with the put lists around it.
template <typename Draw>
void Pass(Draw draw) {
  nlSceneBegin(nlEnvGetDefault(), 0);
  nlObjPutReset();
  draw();
  nlObjPutFlush();
  nlSceneEnd();
  nlSceneClearZ();
}

void ClearToBackdrop() {
  const uint64_t colour = StageViewTable[TitleBackdropStage].clearColour;
  // Compared at the full 64 bits, before narrowing, so a colour that merely shares the marker's
  // low 32 bits is still used.
  if (colour == kNoClearColour) return;
  const uint32_t c = uint32_t(colour);
  nlSceneClear(c, c, c);
}

void BackdropPass() {
  Pass([] {
    UpdateScroll();
    UpdateCamera();
    // The ship moves after the camera update, so the camera follows this step on the next frame.
    Ship.x += Ship.velocityX;
    StageDrawTable[TitleBackdropStage]();
  });
}

// The ship record and the camera for the title, once the loader has finished.
void SetUpTitle() {
  Ship.engineSpeed = 0.0f;
  Ship.x = 0.0f;
  Ship.y = 288.0f;
  Ship.z = 0.0f;
  Ship.screenX = 0.0f;
  Ship.screenY = 105.0f;
  Ship.facing = 0;
  Ship.velocityX = 2.0f;
  // The camera's lead runs at the ship's base speed while the ship keeps to the left of the
  // screen, and the backdrop's scenery is placed around the ship's block: the camera keeps pace
  // with the drifting ship so the scenery stays in view however long the title runs.
  Ship.baseSpeed = Ship.velocityX;
  Ship.counter = 0;
  InitStageCamera();
  ResetTitleLogo();
  UpdateCamera();
}

void StartTitleLoad() {
  RunLoaderBody(TitleLoadThread);
  PickLoadingScene();
  CaptionStarted = 0;
  ResetStageCaption();
  TitleState = 2;
}

void RunTitleScreen() {
  ClearToBackdrop();
  BackdropPass();
  // The menu state is tested here and again in the next pass; the handlers that change it run only
  // in that later switch, so both passes of a frame agree.
  if (TitleMenuState != kTitleOptions) Pass(DrawTitleLogo);
  Pass([] {
    if (TitleMenuState != kTitleOptions) DrawHud();
    switch (TitleMenuState) {
      case kTitleFlyIn:
        AnimateTitleLogo();
        break;
      case kTitlePrompt:
        RunTitlePrompt();
        DrawTitlePrompt();
        AnimateTitleLogo();
        break;
      case kTitleMenu:
        RunTitleMenu();
        SettleTitleLogo();
        break;
      case kTitleOptions:
        OptionsMenu();
        break;
      default:
        break;
    }
  });
}

void RunRankingState(int page) {
  ClearToBackdrop();
  Pass(DrawHud);
  BackdropPass();
  Pass([page] { RunTitleRankingPage(page); });
}

}  // namespace

void TitleLoop() {
  switch (TitleState) {
    case 0:
      StartTitleLoad();
      break;
    case 2:
      // A load run inline can already be over here, in which case the loading scene is never
      // shown.
      if (LoaderBusy != 0) {
        RunLoadingScene();
        break;
      }
      TitleState = 1;
      // Also reached from a ranking page through Start, where it puts the ship back at x = 0
      // without a reload.
      SetUpTitle();
      break;
    case 1:
      RunTitleScreen();
      break;
    case 3:
      RunRankingState(0);
      break;
    case 4:
      RunRankingState(1);
      break;
    default:
      break;
  }
}

int TitleBackdropCount(uint32_t labMask) {
  // Bit 2 counts only together with bit 0: masks 0 and 4 give 4 backdrops, 1 gives 5, and 5 gives
  // 6.
  if ((labMask & 1u) == 0) return 4;
  return (labMask & 4u) != 0 ? 6 : 5;
}

int NextTitleBackdropSlot(int slot, uint32_t labMask) {
  // From slot 3, mask 0 wraps to 0 while mask 1 goes on to 4. A slot beyond the current count also
  // returns to 0.
  return slot + 1 >= TitleBackdropCount(labMask) ? 0 : slot + 1;
}

void PickTitleBackdrop() {
  // The first pick takes slot 0 whatever the mask; LeaveTitle keeps the slot and this flag, so
  // later loads move on through the table.
  if (TitleBackdropPicked == 0) {
    TitleBackdropSlot = 0;
    TitleBackdropPicked = 1;
  } else {
    TitleBackdropSlot = NextTitleBackdropSlot(TitleBackdropSlot, GameSave.LabPurchaseMask);
  }
  TitleBackdropStage = TitleBackdropTable[TitleBackdropSlot];
  StageLoadFileTable[TitleBackdropStage]();
}

void TitleLoadThread(void*) {
  StageTexStart = GsTexBase;
  PickTitleBackdrop();
  SleepIfThread();
  // Taken only after the backdrop has loaded from GsTexBase; the title's own uploads below all
  // continue from this one pointer.
  TitleGsPointer = StageTexStart;

  LoadPack(kTitlePackPath, PackDirectory{TitlePackEntries, TitlePackNames, g_titleOutputs, 2});
  PackBlock models{}, texture{};
  FindPackEntry(&models, "cdrom0:\\TELVO\\ETC\\BIN\\POL_ROGO.BIN;1");
  FindPackEntry(&texture, "cdrom0:\\TELVO\\ETC\\BIN\\TITLE.BIN;1");
  TitleModelBlock = models.block;
  // The textures go up before the models are prepared, because nlObjPrepare needs the base this
  // returns.
  const uint32_t base = UploadTexturePack(&texture, &TitleGsPointer, TitleTextureTable);
  for (int i = 0; i < kLogoObjects; ++i) {
    LogoObjects[i] = PackModelAt(models, LogoObjectOffsets[i]);
    if (LogoObjects[i] != nullptr) nlObjPrepare(LogoObjects[i], base, TitleTextureTable, nullptr, -1);
  }
  SleepIfThread();

  LoadImageFile(kOptionCaptionPath, &TitleGsPointer, OptionCaptionTable);
  SleepIfThread();
  LoadImageFile(kBadgePath, &TitleGsPointer, BadgeImageTable);
  SleepIfThread();

  Ship.engine = 0;
  Ship.weapon1 = 0;
  Ship.weapon2 = 6;
  TitlePromptAlpha = 0.0f;
  TitlePromptRising = 1;
  TitleMenuCursor = 0;
  TitleIdleCounter = 0;
  // Must stay last: once the loader is no longer busy, TitleLoop starts using everything set
  // above.
  FinishLoaderBody();
}

void FreeTitleModel() {
  MyFree(TitleModelBlock);
  TitleModelBlock = nullptr;
  for (void*& o : LogoObjects) o = nullptr;
}

void LeaveTitle() {
  // Resets the logo and menu as well as the state, so the next TitleLoop call begins a complete
  // load with the fly-in.
  LogoAnimState = 1;
  TitleState = 0;
  TitleMenuState = kTitleFlyIn;
  FreeStageScenery();
  StageUnloadTable[TitleBackdropStage]();
  FreeTitleModel();
}

void RunTitlePrompt() {
  Text("PRESS START BUTTON", 172.0f, 304.0f, 0, TitlePromptAlpha);
  // The alpha passes each end by less than one step before the direction flips, so a fade takes
  // about 50 frames each way and one of the two branches always applies.
  if (TitlePromptRising == 1 && TitlePromptAlpha <= 1.0f) {
    TitlePromptAlpha += kPromptStep;
    if (TitlePromptAlpha > 1.0f) TitlePromptRising = 0;
  } else if (TitlePromptRising == 0 && TitlePromptAlpha >= 0.0f) {
    TitlePromptAlpha -= kPromptStep;
    if (TitlePromptAlpha < 0.0f) TitlePromptRising = 1;
  }
  const uint16_t pressed = GamePads[0].pressed;
  // Select wins when both buttons are pressed, and the idle count advances only on frames with
  // neither. At 60 frames a second the ranking appears after 20 * 60 = 1200 such frames.
  if ((pressed & kPadSelect) != 0) {
    QuitFlag = 1;
  } else if ((pressed & kPadStart) != 0) {
    TitleMenuState = kTitleMenu;
    PlaySe(kCoinDepositSe, 0);
  } else if (++TitleIdleCounter == kIdleSeconds * FrameRate) {
    TitleIdleCounter = 0;
    TitleState = 3;
  }
}

void DrawTitlePrompt() {
  Text("PRESS THE SELECT BUTTON", 136.0f, 324.0f, 3);
  Text("TO RETURN TO THE MAIN MENU", 112.0f, 340.0f, 3);
  for (int i = 0; i < 2; ++i) {
    SpriteRecord s{};
    s.x = i == 0 ? 176.0f : 432.0f;
    s.y = 360.0f;
    s.depth = 0.0f;
    s.scaleX = s.scaleY = 1.0f;
    s.uRight = s.vBottom = 1.0f;
    s.alpha = 1.0f;
    s.blend = -1;
    s.drawFlags = 5;
    s.textureId = i == 0 ? 110 : 111;
    DrawSprite(&s);
  }
}

void RunTitleMenu() {
  for (int i = 0; i < kTitleMenuEntries; ++i)
    Text(TitleMenuTable[i], 262.0f, 292.0f + 30.0f * float(i), i == TitleMenuCursor ? 4 : 6);
  Text("o", 232.0f, 292.0f + 30.0f * float(TitleMenuCursor), 7);
  const uint16_t pressed = GamePads[0].pressed;
  // The rows are already drawn, so a move shows on the next frame, but a confirm pressed with it
  // acts on the new row. Up and Down together cancel out.
  if ((pressed & kPadUp) != 0) TitleMenuCursor = TitleMenuCursor == 0 ? 4 : TitleMenuCursor - 1;
  if ((pressed & kPadDown) != 0) TitleMenuCursor = TitleMenuCursor == 4 ? 0 : TitleMenuCursor + 1;
  if ((pressed & (kPadCircle | kPadCross)) == 0) return;
  switch (TitleMenuCursor) {
    case 0:
      PlayMode = 0;
      SceneState = kSceneGame;
      break;
    case 1:
      PlayMode = 1;
      LoopFlag = 0;
      SceneState = kSceneGame;
      break;
    case 2:
      PlayMode = 2;
      SceneState = kSceneChallenge;
      break;
    case 3:
      PlayMode = 3;
      GalleryState = 0;
      SceneState = kSceneGallery;
      break;
    default:
      // Options stay inside the title, so this returns before LeaveTitle and the backdrop and
      // models remain loaded.
      TitleMenuState = kTitleOptions;
      return;
  }
  LeaveTitle();
}

void RunTitleRankingPage(int page) {
  DrawTitleRanking(page, TitleIdleCounter);
  if ((GamePads[0].pressed & kPadStart) != 0) {
    LogoAnimState = 1;
    TitleMenuState = kTitleFlyIn;
    // State 2 with the loader marked idle goes straight to SetUpTitle, reusing the backdrop and
    // models still in memory.
    TitleState = 2;
    LoaderBusy = 0;
    TitleIdleCounter = 0;
    return;
  }
  // Each page lasts 10 * 60 = 600 frames at 60 a second; the count restarts at 0 for the second
  // page.
  if (++TitleIdleCounter < kRankingSeconds * FrameRate) return;
  TitleIdleCounter = 0;
  if (page == 0)
    TitleState = 4;
  else
    LeaveTitle();
}
