/*
 * Runs the ending as a three-step machine: one call loads and places everything, the following
 * calls each draw one frame, and a last call frees the pictures and hands over to the next scene.
 * Each running frame projects and moves the ship first, because its screen x decides where the
 * heading stands and whether the scene clock counts. That clock times the headings and names until
 * one scene gives way to the next. The slideshow keeps its own state and frame count, apart from
 * that clock. A counter that starts with the closing letters brings on the final fade.
 */
#include "shooter/frontend/ending.h"

#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/frontend/end_screens.h"
#include "shooter/frontend/ending_texts.h"
#include "shooter/frontend/equip_menu.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/nlview.h"

int16_t EndingState;
int32_t RollScene;
int32_t RollClock;
float RollAlpha;
float RollHeadingY;
float RollNameOffset;
int32_t RollNameBase;
int32_t RollPage;
int32_t ShipFlying;
float ShipScreenX;
int32_t RollEndCounter;
int32_t RollFadeState;
int32_t SlideState;
int32_t SlideFrame;
uint8_t SlideIndex;
uint32_t PictureAreaA;
uint32_t PictureAreaB;
void* EndingPictureBlocks[kEndingPictures];

namespace {

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  EndingState = 0;
  RollScene = RollClock = RollNameBase = RollPage = ShipFlying = 0;
  RollAlpha = RollHeadingY = RollNameOffset = ShipScreenX = 0.0f;
  RollEndCounter = RollFadeState = 0;
  SlideState = SlideFrame = 0;
  SlideIndex = 0;
  PictureAreaA = PictureAreaB = 0;
  for (void*& b : EndingPictureBlocks) b = nullptr;
});

constexpr uint32_t kRollBackground = 0x00f7f7f7;  // near white
constexpr float kHeadingRest = 350.0f;
constexpr float kNameOffsetMax = 24.0f;
constexpr float kShipStartX = -422.0f, kShipRightStartX = 700.0f, kShipY = -143.0f;
constexpr float kShipStep = 3.5f;
constexpr float kShipGoneRight = 1004.0f, kShipGoneLeft = -364.0f;
// The heading trails the ship until the ship lets go of it at x 168.
constexpr float kHeadingBehindRight = -354.0f, kHeadingBehindLeft = 96.0f;
// Each limit is the ship x at which the trailing heading reaches kHeadingX: 522 - 354 = 168 flying
// right, 72 + 96 = 168 flying left. Change the offsets and limits together, or the heading jumps
// when it is let go.
constexpr float kLetGoRight = 522.0f, kLetGoLeft = 72.0f;
constexpr float kHeadingX = 168.0f;
// The caption is at 650 when the ship is at 1004 (1004 - 354), so it leaves on the same frame that
// FlyEndingShip finds the ship gone on the right.
constexpr float kCaptionLeaves = 650.0f;
constexpr int kHeadingRow = 1, kNameRow = 4, kNameShadowRow = 3, kClosingRow = 2;
constexpr float kNameStep = 22.0f;
constexpr float kColumnLeft = 8.0f, kColumnRight = 328.0f;
constexpr int kClosingFadeSeconds = 7;
constexpr float kClosingLetterY = 216.0f, kClosingLetterX = 116.0f;
constexpr int kClosingLetterFrames = 10;  // frames per typed letter of the closing line
constexpr float kClosingLineX = 168.0f;
constexpr float kClosingLinesTop = 216.0f, kClosingLinesBottom = 368.0f, kClosingLinesStep = 1.5f;

// The slideshow's sprites.
constexpr float kSlideX = 320.0f, kSlideY = 16.0f, kSlideScale = 2.0f;
constexpr uint32_t kSlideDrawFlags = 0x2006;  // top centre
constexpr float kSlideFront = 0.1f, kSlideBehind = 0.2f;

// Frames of t tenths of a second.
int Tenths(int t) { return t * FrameRate / 10; }

// Even scenes fly the ship to the right, odd ones to the left; the caption scene 0 counts as even.
bool EvenScene() { return RollScene % 2 == 0; }

// ---- The slideshow --------------------------------------------------------------------------

// Picture position p (1-12).
const SlideshowRow& Position(int p) { return SlideshowTable[(p >= 1 && p <= kEndingPictures ? p : 1) - 1]; }

void DrawPicture(int position, float alpha, float depth) {
  SpriteRecord s{};
  s.x = kSlideX;
  s.y = kSlideY;
  s.depth = depth;
  s.scaleX = s.scaleY = kSlideScale;
  s.uLeft = s.vTop = 0.0f;
  s.uRight = s.vBottom = 1.0f;
  s.alpha = alpha;
  s.blend = -1;
  s.drawFlags = kSlideDrawFlags;
  s.textureId = Position(position).textureId;
  DrawSprite(&s);
}

// Places the picture of `position` in a GS area, binding its texture id there.
void UploadPosition(int position, uint32_t area) {
  const SlideshowRow& row = Position(position);
  const PackBlock picture = GetEndingPicture(row.entry);
  // The area then keeps what it held before.
  if (picture.block == nullptr) return;  // the pack's load named the missing entry
  UploadImage(area, picture, row.textureList, EndingPicturePackNames[row.entry - 1]);
}

// Runs from 0 to 315/316 within a state and never reaches 1; the next state draws the finished
// step.
float Fraction() { return float(SlideFrame) / float(kSlideFrames); }

// Draws the frame of the current state; true when the state's time is up.
bool DrawSlideState() {
  switch (SlideState) {
    case 0:
      // Set on every frame of the fade-in, so the 0 left by ResetSlideshow is never used as a
      // position.
      SlideIndex = 1;
      DrawPicture(1, Fraction(), kSlideFront);
      break;
    case 1:
    case 3:
      DrawPicture(SlideIndex, 1.0f, kSlideFront);
      break;
    case 2:
    case 4:
      DrawPicture(SlideIndex, 1.0f - Fraction(), kSlideFront);
      // The next picture is already at full alpha behind the fading one, so it must have been
      // uploaded before this state begins.
      DrawPicture(SlideIndex + 1, 1.0f, kSlideBehind);
      break;
    case 5:
      DrawPicture(kEndingPictures, 1.0f - Fraction(), kSlideFront);
      break;
    // State 6 draws nothing and never asks for a next state, so the slideshow rests here until
    // ResetSlideshow.
    default:
      return false;
  }
  return ++SlideFrame >= kSlideFrames;
}

// State 1 holds odd positions and state 3 even ones. Each hold ends by uploading the next picture
// into the area not on show, so the visible one is not overwritten. Position 12 is even, which is
// why only state 3 tests for the end. The whole show takes 25 states: a fade-in, 12 holds, 11
// crossfades and a fade-out, or 25 * 316 = 7900 frames.
void NextSlideState() {
  SlideFrame = 0;
  switch (SlideState) {
    case 0:
      SlideState = 1;
      break;
    case 1:
      UploadPosition(SlideIndex + 1, PictureAreaB);
      SlideState = 2;
      break;
    case 2:
      ++SlideIndex;
      SlideState = 3;
      break;
    case 3:
      if (SlideIndex == kEndingPictures) {
        SlideState = 5;
      } else {
        UploadPosition(SlideIndex + 1, PictureAreaA);
        SlideState = 4;
      }
      break;
    case 4:
      ++SlideIndex;
      SlideState = 1;
      break;
    default:
      SlideIndex = 1;
      SlideState = 6;
      break;
  }
}

// ---- The roll -------------------------------------------------------------------------------

struct TextLook {
  float x, y;
  float alpha;
};

// Scenes outside 1-17 give 0, which keeps the table index in range.
int NameCount(int scene) { return scene >= 1 && scene <= kStaffRollScenes ? StaffRollCounts[scene - 1] : 0; }

// Callers pass dOffset as 24 * da, so alpha reaches 1 and the offset 0 together.
void FadeNamesIn(float da, float dOffset) {
  RollAlpha = RollAlpha + da > 1.0f ? 1.0f : RollAlpha + da;
  RollNameOffset = RollNameOffset - dOffset < 0.0f ? 0.0f : RollNameOffset - dOffset;
}

// True once the names are gone.
bool FadeNamesOut(float da, float dOffset) {
  // The clamp stores an exact 0, so the comparison below is reliable. The offset ends at its
  // maximum, ready for the next fade-in.
  RollAlpha = RollAlpha - da < 0.0f ? 0.0f : RollAlpha - da;
  RollNameOffset = RollNameOffset + dOffset > kNameOffsetMax ? kNameOffsetMax : RollNameOffset + dOffset;
  return RollAlpha == 0.0f;
}

// The step is slightly larger than 60 spread over the six tenths the callers allow, and nothing
// clamps it. With a FrameRate of 60, 36 steps of 60 / 35.4 lift the heading from 350 to about 289.
void RaiseHeading() { RollHeadingY -= 60.0f / (0.59f * float(FrameRate)); }

// Moves on by n names, so n must be the full count of the scene that ends, not that of its last
// page.
void EndRollScene(int n) {
  RollAlpha = 0.0f;
  RollClock = 0;
  RollHeadingY = kHeadingRest;
  RollNameBase += n;
  RollPage = 0;
  if (RollScene != kStaffRollScenes) {
    // RollScene is still the scene that ends, so an even one puts the ship on the right for the
    // leftward flight of the next. After scene 17 the ship stays where it is.
    Ship.x = EvenScene() ? kShipRightStartX : kShipStartX;
    ShipFlying = 1;
  }
  ++RollScene;
}

// Scenes 1-9: one page of at most five names.
void RunTimelineA(TextLook* heading) {
  const int t = RollClock, n = NameCount(RollScene);
  // 0.99 instead of 1 lets a fade finish inside its ten-tenths window. With a FrameRate of 60, 60
  // steps of 1 / 59.4 pass 1. The fade-out depends on this: if the names were not gone by
  // Tenths(45), no branch would end the scene.
  const float da = 1.0f / (0.99f * float(FrameRate)), dOffset = kNameOffsetMax * da;
  if (t < Tenths(4)) return;
  if (t < Tenths(10)) return RaiseHeading();
  if (t < Tenths(20)) return FadeNamesIn(da, dOffset);
  if (t < Tenths(35)) return;
  if (t < Tenths(45)) {
    const bool gone = FadeNamesOut(da, dOffset);
    if (n <= 5) heading->alpha = RollAlpha;
    if (gone) EndRollScene(n);
  }
}

// Scenes 10-17: a longer hold; a scene of eleven names or more shows a second page.
void RunTimelineB(TextLook* heading) {
  const int t = RollClock, n = NameCount(RollScene);
  const float da = 1.0f / (0.69f * float(FrameRate)), dOffset = kNameOffsetMax * da;
  if (t < Tenths(3)) return;
  if (t < Tenths(9)) return RaiseHeading();
  if (t < Tenths(16)) return FadeNamesIn(da, dOffset);
  if (t < Tenths(23)) return;
  if (t < Tenths(30)) {
    const bool gone = FadeNamesOut(da, dOffset);
    // With a second page to come the heading stays at full alpha between the pages.
    if (n <= 10) heading->alpha = RollAlpha;
    if (!gone) return;
    if (n <= 10) return EndRollScene(n);
    // Jumps to the second page's fade-in. RollNameBase stays put until that page is gone, because
    // its names are indexed from 10 upward on the same base.
    RollClock = Tenths(30);
    RollPage = 1;
    return;
  }
  if (t < Tenths(37)) return FadeNamesIn(da, dOffset);
  if (t < Tenths(44)) return;
  if (t < Tenths(51)) {
    const bool gone = FadeNamesOut(da, dOffset);
    heading->alpha = RollAlpha;
    if (gone) EndRollScene(n);
  }
}

// The names of one page: a column of names from `first` to `end` (exclusive) at x.
void DrawNameColumn(int first, int end, float x, float top) {
  for (int i = first; i < end; ++i) {
    const int record = RollNameBase + i;
    if (record < 0 || record >= kStaffRollNameCount) continue;
    const float y = top + kNameStep * float(i - first);
    // The copies start 24 to either side of x, 48 apart, and meet at x when the offset reaches 0.
    DrawEndText(StaffRollNames[record].text, x + RollNameOffset, y, kNameRow, RollAlpha);
    DrawEndText(StaffRollNames[record].text, x - RollNameOffset, y, kNameShadowRow, RollAlpha / 2.0f);
  }
}

// The scene must be 1-17, as the heading table is indexed without a check.
void DrawSceneTexts(int scene, const TextLook& heading) {
  const int n = NameCount(scene);
  DrawEndText(StaffRollHeadings[scene - 1].text, heading.x, heading.y, kHeadingRow, heading.alpha);
  const int rows = n <= 5 ? n : 5;
  // Centres the rows around the resting height: one name sits at 350, while five start at 310 and
  // end at 398. A second page keeps the five-row top.
  const float top = kHeadingRest - 10.0f * float(rows - 1);
  if (RollPage == 0) {
    if (n <= 5) {
      DrawNameColumn(0, n, kHeadingX, top);
    } else {
      DrawNameColumn(0, 5, kColumnLeft, top);
      DrawNameColumn(5, n < 10 ? n : 10, kColumnRight, top);
    }
  } else if (n <= 15) {
    DrawNameColumn(10, n, kHeadingX, top);
  } else {
    // With 18 names the first page shows 0-4 and 5-9, and this one 10-14 on the left and 15-17 on
    // the right.
    DrawNameColumn(10, 15, kColumnLeft, top);
    DrawNameColumn(15, n, kColumnRight, top);
  }
}

void DrawClosingLetters(int count, float alpha) {
  for (int i = 0; i < count && i < kClosingLetterCount; ++i)
    DrawEndText(ClosingLetters[i], kClosingLetterX + 16.0f * float(i), kClosingLetterY, kHeadingRow, alpha);
}

void DrawClosingLines(float firstY, float secondY) {
  DrawEndText(ClosingTextLines[0], kClosingLineX, firstY, kClosingRow, RollAlpha);
  DrawEndText(ClosingTextLines[1], kClosingLineX, secondY, kClosingRow, RollAlpha);
}

// Scene 19: the closing line typed a letter every ten frames, then faded out.
void TypeClosingLine() {
  // Nothing shows before clock 10. The 22nd letter comes at clock 220, and the fade of the whole
  // line starts on that same frame.
  const int n = RollClock / kClosingLetterFrames;
  if (n < kClosingLetterCount) return DrawClosingLetters(n, 1.0f);
  RollAlpha -= 1.0f / (0.99f * float(FrameRate));
  if (RollAlpha < 0.0f) {
    RollAlpha = 0.0f;
    RollClock = 0;
    RollScene = 20;
  }
  DrawClosingLetters(kClosingLetterCount, RollAlpha);
}

void RunClosingScene() {
  switch (RollScene) {
    case 18:
      RunSlideshow();
      // This scene counts the clock itself: it is even, but the ship ended scene 17 on the left,
      // so the let-go test in DrawStaffRoll does not count for it. Scene 19 is odd and is counted
      // there again.
      if (++RollClock == FrameRate) {
        RollClock = 0;
        RollAlpha = 1.0f;
        RollScene = 19;
      }
      break;
    case 19:
      TypeClosingLine();
      break;
    case 20:
      RollAlpha += 1.0f / (0.99f * float(FrameRate));
      if (RollAlpha > 1.0f) {
        // RollHeadingY now carries the y of the second closing line; 216 continues from the fixed
        // position drawn below.
        RollHeadingY = kClosingLinesTop;
        RollAlpha = 1.0f;
        RollScene = 21;
      }
      DrawClosingLines(200.0f, 216.0f);
      break;
    case 21:
      RollHeadingY += kClosingLinesStep;
      if (RollHeadingY > kClosingLinesBottom) {
        RollHeadingY = kClosingLinesBottom;
        for (TheEndLetterRecord& l : TheEndLetter) l.alpha = 1.0f;
        RollScene = 22;
      } else {
        // The alpha step equals 1.5 / 152, the lines' step over their travel from 216 to 368, so
        // letters and lines arrive together. After 101 frames alpha is about 0.997; the 102nd
        // passes 368 and sets both to their final values.
        for (TheEndLetterRecord& l : TheEndLetter) l.alpha = l.alpha + kLetterAlphaStep > 1.0f ? 1.0f : l.alpha + kLetterAlphaStep;
      }
      DrawClosingLines(RollHeadingY - 16.0f, RollHeadingY);
      break;
    default:
      DrawClosingLines(kClosingLinesBottom - 16.0f, kClosingLinesBottom);
      TurnTheEndLetters();
      break;
  }
}

// The closing fade, 7 seconds after the letters came; the ending leaves once it and the music
// are done.
void RunClosingFade() {
  if (RollEndCounter <= kClosingFadeSeconds * FrameRate) return;
  if (RollFadeState == 0) {
    FadeStart(1, 1, 1);
    FadeOutMusic();
    RollFadeState = 1;
    return;
  }
  FadeDraw();
  // The fade is drawn on every frame of the wait, even if it finishes before the music.
  // EndingState 2 takes effect on the next call of EndingScreen.
  if (FadeStep() == 0 && MusicSilent == 1) {
    StopMusic();
    EndingState = 2;
  }
}

void DrawEndingShip() {
  nlMatPush(nullptr);
  nlMatTranslate(Ship.x, Ship.y, Ship.z);
  nlMatRotY(Ship.yaw);
  if (ShipObjects[kShipBody] != nullptr) nlObjPut(ShipObjects[kShipBody]);
  nlMatPush(nullptr);
  if (HierarchyNode* parts = ShipHierarchies[0]) {
    if (Ship.motions[0] != nullptr) AnimateHierarchy(Ship.motions[0], parts);
    DrawHierarchy(parts);
  }
  // Undoes both pushes above, so the count must follow any change in them.
  nlMatPop(2);
}

void LeaveEnding() {
  StopMusic();
  SceneState = 7;
  // Makes the next ending begin with StartEnding again.
  EndingState = 0;
  GameState = 0;
  for (void*& block : EndingPictureBlocks) {
    MyFree(block);
    // Cleared so that GetEndingPicture cannot hand out a freed block.
    block = nullptr;
  }
  ResetStockAndMoney();
  nlSceneClear(0, 0, 0);
  FadeReset();
}

}  // namespace

// A valid n gives the table's size even when its block is null, so test the block before using the
// data.
PackBlock GetEndingPicture(int n) {
  if (n < 1 || n > kEndingPictures) return {nullptr, 0};
  return {EndingPictureBlocks[n - 1], EndingPicturePackEntries[n - 1].size};
}

void ResetSlideshow() {
  SlideState = 0;
  SlideFrame = 0;
  SlideIndex = 0;
}

void RunSlideshow() {
  if (DrawSlideState()) NextSlideState();
}

void StartEnding() {
  RollHeadingY = kHeadingRest;
  ShipFlying = 1;
  RollNameOffset = kNameOffsetMax;
  RollClock = RollScene = 0;
  RollAlpha = 0.0f;
  RollNameBase = RollPage = RollEndCounter = RollFadeState = 0;

  CameraRecord& cam = CameraRecords[CurrentCamera >= 0 && CurrentCamera < kCameras ? CurrentCamera : 0];
  cam.eye[0] = cam.eye[1] = 0.0f;
  cam.eye[2] = 1850.0f;
  cam.target[0] = cam.target[1] = cam.target[2] = 0.0f;
  UpdateCamera();

  Ship.x = kShipStartX;
  Ship.y = kShipY;

  PictureAreaA = GsTexBase;
  LoadPack(kEndingPicturePackPath, EndingPicturePackEntries, EndingPicturePackNames,
           EndingPictureBlocks, kEndingPictures);
  // Needs the pack loaded and PictureAreaA set, and must come before the first slideshow frame,
  // which draws position 1 without uploading it.
  UploadPosition(1, PictureAreaA);
  // Area B begins one first picture after area A, with the size rounded down to a multiple of 8
  // (1003 becomes 1000). Later pictures for area A must fit in that same space.
  PictureAreaB = PictureAreaA + (GetEndingPicture(1).size & ~7u);

  PlaceTheEndLetters(0.0f, 0.0f, 0.0f);
  ResetSlideshow();
}

void FlyEndingShip() {
  float screen[2];
  nlMatSelectStack(1);
  nlViewSetScreenMatrix();
  nlViewProject(&Ship.x, screen);
  Ship.screenX = screen[0];
  Ship.screenY = screen[1];
  // Taken before this frame's step, and also when the ship has stopped, since DrawStaffRoll goes
  // on comparing it with the let-go limits.
  ShipScreenX = screen[0];
  if (ShipFlying != 1) return;
  if (EvenScene()) {
    Ship.x += kShipStep;
    Ship.facing = 0;
    if (ShipScreenX > kShipGoneRight) ShipFlying = 0;
  } else {
    Ship.x -= kShipStep;
    Ship.facing = 1;
    if (ShipScreenX < kShipGoneLeft) ShipFlying = 0;
  }
  Ship.yaw = Ship.facing == 1 ? 0x8000 : 0;
}

void DrawStaffRoll() {
  nlSceneClear(kRollBackground, kRollBackground, kRollBackground);
  RunClosingFade();

  TextLook heading{EvenScene() ? ShipScreenX + kHeadingBehindRight : ShipScreenX + kHeadingBehindLeft,
                   RollHeadingY, 1.0f};
  // The clock stands still while the heading rides with the ship, so names cannot appear before it
  // is let go. Scene 0 is excluded, and its caption rides all the way out.
  if (RollScene > 0 && ((EvenScene() && ShipScreenX > kLetGoRight) || (!EvenScene() && ShipScreenX < kLetGoLeft))) {
    heading.x = kHeadingX;
    ++RollClock;
  }

  DrawEndingShip();

  // The timelines may raise RollScene, so the texts use the scene the frame began with. On such a
  // frame RollNameBase is already the next scene's, but RollAlpha is 0.
  const int scene = RollScene;
  if (scene == 0) {
    DrawEndText(kStaffCaption, heading.x, heading.y, kHeadingRow, heading.alpha);
    if (heading.x > kCaptionLeaves) {
      Ship.x = kShipRightStartX;
      ShipFlying = 1;
      RollScene = 1;
    }
  } else if (scene <= kStaffRollScenes) {
    RunSlideshow();
    if (scene <= 9) RunTimelineA(&heading);
    else RunTimelineB(&heading);
    DrawSceneTexts(scene, heading);
  } else {
    RunClosingScene();
  }

  // Reads RollScene afresh, so the frame on which scene 20 turns into 21 already counts towards
  // the closing fade.
  if (RollScene == 21 || RollScene == 22) {
    DrawTheEndLetters();
    ++RollEndCounter;
  }
}

void EndingScreen() {
  switch (EndingState) {
    case 0:
      StartEnding();
      RequestMusic(0, 1);
      EndingState = 1;
      break;
    case 1:
      FlyEndingShip();
      nlSceneBegin(nlEnvGetDefault(), 0);
      nlObjPutReset();
      DrawStaffRoll();
      nlObjPutFlush();
      nlSceneEnd();
      nlSceneClearZ();
      break;
    default:
      LeaveEnding();
      break;
  }
}
