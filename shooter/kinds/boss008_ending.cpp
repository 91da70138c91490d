/*
 * Plays what follows the final boss's death as a chain of steps: the camera moves onto the body,
 * the body changes form and fades, and the end screen runs. Normal play with a round count other
 * than 11 goes to a second path instead, which ends in the ranking. DefeatBoss008 advances the
 * steps and DrawBoss008Defeat picks its models and alphas from the same words. ResetBoss008Ending
 * has to run before each fight, and both paths leave through EndDefeat.
 */
#include "shooter/kinds/boss008_ending.h"

#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/weapons.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/world/camera.h"
#include "shooter/kinds/boss008.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"

Boss008EndingWords Boss008Ending;

namespace {

constexpr int kEndingMusic = 40, kEndingMusicSecond = 41;
constexpr int kWrongEndOffset = 0;
constexpr uint32_t kEndColour = 0x0080f8f8;  // red 248, green 248, blue 128

Boss008EndingWords& E() { return Boss008Ending; }

// The seconds word counts frames, starting in the call that requests the music, after FrameRate
// frames have passed. The equality test makes that request once, as frames only grows until it is
// reset.
void Count() {
  if (E().frames == FrameRate && (PlayMode != kChallengePlay || E().step == 5))
    RequestMusic(kEndingMusic, kEndingMusicSecond);
  ++E().frames;
  if (E().frames > FrameRate) ++E().seconds;
}

// Moves v one unit towards `to`, taking it once reached or passed.
void Approach(float* v, float to, bool up) {
  *v += up ? 1.0f : -1.0f;
  if ((up && *v >= to) || (!up && *v <= to)) *v = to;
}

// Within 1 of the goal the value is set to it exactly, which OtherEnd relies on when it compares
// the ship's position for equality.
void StepTowards(float* v, float to) {
  if (*v < to - 1.0f) *v += 1.0f;
  else if (*v > to + 1.0f) *v -= 1.0f;
  else *v = to;
}

// Releases the ship and camera holds and puts the step back to 0 before ending the stage. The
// alphas and the scale are left for ResetBoss008Ending.
int EndDefeat() {
  E().step = 0;
  ShipSteerHold = 0;
  Boss008.defeated = 0;
  ShipHitHold = 0;
  E().hold = 0;
  CameraHold = 0;
  E().frames = 0;
  RushFinalPhase = 0;
  EndStage();
  return 0;
}

int CameraOntoBody() {
  const EnemyMember& body = *Boss008.body;
  CameraRecord& c = CameraRecords[0];
  Count();
  const bool up = E().cameraUp != 0;
  Approach(&c.eye[1], body.y, up);
  Approach(&c.target[1], body.y, up);
  c.target[0] += 1.0f;
  c.eye[0] += 1.0f;
  if (c.target[0] >= body.x) {
    c.target[0] = c.eye[0] = body.x;
    E().step = 2;
    // Restarted here, so the end screen later receives the frames counted since the camera reached
    // the body.
    E().seconds = 0;
  }
  return 2;
}

int OtherEnd() {
  EnemyMember& body = *Boss008.body;
  const CameraRecord& c = CameraRecords[0];
  Count();
  if (body.x < c.target[0] + 600.0f) body.x += 2.0f;
  Ship.facing = 0;
  StepTowards(&Ship.x, c.target[0]);
  StepTowards(&Ship.y, c.target[1]);
  // Nothing of the other end is shown until the body is 600 past the camera's target and the ship
  // stands exactly on that target.
  if (body.x < c.target[0] + 600.0f || Ship.x != c.target[0] || Ship.y != c.target[1]) return 2;
  switch (E().otherEndStep) {
    case 0:
      Boss008Links.resetWrongEnd();
      E().otherEndStep = 1;
      return 2;
    case 1:
      if (Boss008Links.drawWrongEnd(kWrongEndOffset, 32.0f, 250.0f) == 0) {
        AddFinalBonus();
        // The final bonus and the ranking follow only when the screen has run to its end. After 67
        // seconds' worth of frames it is cut off, and step 3 skips both.
        E().otherEndStep = 2;
      } else if (E().seconds > 67 * FrameRate) {
        E().otherEndStep = 3;
      }
      return 2;
    case 2:
      Boss008Links.rankingScreen();
      if (Boss008Links.rankingPending() == 0) E().otherEndStep = 3;
      return 2;
    default:
      return EndDefeat();
  }
}

void PutScaled(void* object, float x, float y, float z, float scale, float alpha) {
  if (object == nullptr) return;
  nlMatPush(nullptr);
  nlMatTranslate(x, y, z);
  nlMatScale(scale, scale, scale);
  nlObjPutAlpha(object, alpha);
  nlMatPop(1);
}

}  // namespace

void ResetBoss008Ending() {
  E() = Boss008EndingWords{};
  E().alphaG = 0.05f;
  E().alphaD = 1.0f;
}

float Boss008FinalFade() { return E().alphaD; }

int DefeatBoss008(EnemyGroup*) {
  FinalBossFlag = 0;
  switch (E().step) {
    case 0: {
      Score = Score + 10000 > kScoreCap ? kScoreCap : Score + 10000;
      ShipSteerHold = 1;
      CameraHold = 1;
      E().cameraUp = Boss008.body->y <= CameraRecords[0].target[1] ? 1 : 0;
      E().alphaA = 1.0f;
      E().alphaB = 0;
      E().frames = E().seconds = 0;
      E().step = 1;
      // Step 5 skips the camera move and the change of form. Other play modes take the full ending
      // whatever the round count.
      if (PlayMode == kNormalPlay && RoundCount != 11) {
        E().otherEndStep = 0;
        E().step = 5;
      }
      return 2;
    }
    case 1:
      return CameraOntoBody();
    case 2:
      // A crossfade of 59 frames, as 59 * 0.017 is the first multiple to reach 1.
      E().alphaA -= 0.017f;
      E().alphaB += 0.017f;
      ++E().seconds;
      if (E().alphaB >= 1.0f) E().step = 3;
      return 2;
    case 3:
      ++E().seconds;
      E().scale += 0.01f;
      // The scale grows to 1 in about 100 frames, and the alpha starts to rise from 0.05 once the
      // scale has reached 0.1. At full size the picture holds for 60 frames, after which challenge
      // play ends without an end screen.
      if (E().scale >= 0.1f) E().alphaG += 0.01f;
      if (E().scale >= 1.0f) {
        E().scale = 1.0f;
        E().showGlow = 1;
        if (++E().hold >= 60) {
          if (PlayMode == kChallengePlay) return EndDefeat();
          E().step = 4;
        }
      }
      return 2;
    case 4:
      ++E().seconds;
      // The fade must be finished before the end screen runs: an alpha of exactly 0 is what stops
      // DrawBoss008Defeat from filling the screen over it.
      if (E().alphaD >= 0.01f) {
        E().alphaD -= 0.01f;
        return 2;
      }
      E().alphaD = 0;
      if (Boss008Links.runTheEndScreen(E().seconds) != 0) return 2;
      return EndDefeat();
    default:
      return OtherEnd();
  }
}

void DrawBoss008Defeat() {
  const EnemyMember& b = *Boss008.body;
  void* const* o = Boss008Assets.objects;
  switch (E().step) {
    case 2:
      PutBossObjectAt(b.x, b.y, b.z, o[kB0], E().alphaA);
      PutBossObjectAt(b.x, b.y, b.z, o[kB1], E().alphaA);
      PutBossObjectAt(b.x, b.y, b.z, o[kB4], E().alphaB);
      break;
    case 3:
      PutBossObjectAt(b.x, b.y, b.z, o[kB4], 1.0f);
      PutBossObjectAt(b.x, b.y, b.z, o[kB2], 1.0f);
      if (E().showGlow != 0) PutBossObjectAt(b.x, b.y, b.z, o[kE0], 1.0f);
      PutScaled(o[kE1], b.x, b.y, b.z, E().scale, E().alphaG);
      break;
    case 4:
      // The whole screen in the end screen's colour, the final form fading out over it. Once
      // the end screen runs (D is 0) it fills the screen itself before it draws: a fill here,
      // after it, would cover it.
      if (E().alphaD > 0.0f) nlSceneClear(kEndColour, kEndColour, kEndColour);
      PutBossObjectAt(b.x, b.y, b.z, o[kB4], E().alphaD);
      PutBossObjectAt(b.x, b.y, b.z, o[kB2], E().alphaD);
      if (E().showGlow != 0) PutBossObjectAt(b.x, b.y, b.z, o[kE0], E().alphaD);
      PutScaled(o[kE1], b.x, b.y, b.z, E().scale, E().alphaD);
      break;
    // Steps 0, 1 and 5 show the body as it was before its change of form.
    default:
      PutBossObjectAt(b.x, b.y, b.z, o[kB0], 1.0f);
      PutBossObjectAt(b.x, b.y, b.z, o[kB1], 1.0f);
      PutBossObjectAt(b.x, b.y, b.z, o[kB2], 1.0f);
      break;
  }
}
