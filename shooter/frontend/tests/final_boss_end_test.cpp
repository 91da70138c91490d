// The screens after the final boss's defeat, reached as the defeat reaches them: the defeat's
// own steps (shooter/kinds) with the real end screens and ranking in its slots, drawn on the
// render machine. NORMAL play before the twelfth round gets WRONG END, the final bonus and the
// ranking, then the save scene; the twelfth round gets the end colour, the epilogue and the
// letters, the ranking, then the ending (GameState 19).
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/links.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/world/camera.h"
#include "shooter/data/image_tables.h"
#include "shooter/frontend/end_screens.h"
#include "shooter/frontend/ranking.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/kinds/boss008.h"
#include "shooter/kinds/boss008_ending.h"
#include "shooter/frontend/tests/end_fixture.h"
#include "tools/image/image_writer.h"

namespace {

using endtest::kBackground;

class FinalBossEnd : public endtest::EndScene {
 protected:
  void SetUp() override {
    EndScene::SetUp();
    std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
    FillEmptyLinks(Boss008Links);
    // As the program's wiring fills them.
    Boss008Links.runTheEndScreen = RunTheEndScreen;
    Boss008Links.resetWrongEnd = ResetWrongEnd;
    Boss008Links.drawWrongEnd = DrawWrongEnd;
    Boss008Links.rankingScreen = RankingScreen;
    Boss008Links.rankingPending = [] { return int(RankingPending); };
    FrameRate = 30;  // half the frames for every timed step
    TextDepthMode = 0;
    Fade = FadeState{};
    MusicSilent = 1;
    GamePads[0] = PadRecord{};
    InitSaveDefaults();
    RankingPending = 1;
    RankingScreenState = RankingScreenRecord{};
    TheEndState = 0;
    ResetBoss008Ending();
    body_ = EnemyMember{};
    Boss008 = Boss008Words{};
    Boss008.body = &body_;
    CurrentCamera = 0;
    CameraRecords[0] = CameraRecord{};
    CameraRecords[0].up[1] = 1.0f;
    Ship = ShipRecord{};
    PlayMode = kNormalPlay;
    SceneState = 3;
    StageIndex = 7;
    GameState = kBossDefeat;
    BossPhase = 2;
    Score = 0;
    Lives = 2;
    Money = 0;
  }
  void TearDown() override {
    Boss008Links = {};
    Boss008 = Boss008Words{};
    EndScene::TearDown();
  }
  // One frame of the defeat with `pressed` newly pressed; the defeat's own draw is not needed.
  void Frame(uint16_t pressed = 0) {
    GamePads[0].pressed = pressed;
    BeginFrame(kBackground);
    UpdateCamera();
    DefeatBoss008(nullptr);
    EndFrame();
    GamePads[0].pressed = 0;
  }
  bool ShowsRow(float x, float y, int row) { return RowAt(x, y) == row; }
  // Frames until the defeat has ended (at most `limit`); the name is ended at the first
  // ranking frame.
  int RunToTheEnd(int limit) {
    int f = 0;
    bool named = false;
    do {
      const bool naming = !named && RankingScreenState.state == 1;
      Frame(naming ? kPadCircle : 0);
      named |= naming;
      ++f;
    } while (Boss008Ending.step != 0 && f < limit);
    return f;
  }
  EnemyMember body_;
};

TEST_F(FinalBossEnd, AnEarlierNormalRoundEndsOnWrongEndTheBonusAndTheRankingThenTheSave) {
  RoundCount = 3;
  // The boss already 600 right of the camera's target, the ship on it.
  CameraRecords[0].target[0] = 1000;
  body_.x = 1600;
  Ship.x = 1000;
  Frame();  // the defeat's first step
  ASSERT_EQ(Boss008Ending.step, 5);
  bool titleSeen = false, textSeen = false;
  int frames = 0;
  while (Boss008Ending.otherEndStep < 2 && frames < 2000) {
    Frame();
    ++frames;
    if (frames == 200) {
      titleSeen = ShowsRow(180 + 8, 100 + 8, 0);  // "WRONG END", twice the size
      textSeen = ShowsRow(32 + 16, 250, 0);      // the typed title's first letter
    }
  }
  EXPECT_TRUE(titleSeen);
  EXPECT_TRUE(textSeen);
  EXPECT_EQ(frames, 1 + 25 * 30 + 1) << "a frame for ResetWrongEnd, then 25 seconds of the screen";
  EXPECT_EQ(Score, 10000 + 2 * 1000000) << "the defeat's 10,000 and the final bonus";
  RunToTheEnd(1000);
  EXPECT_EQ(Boss008Ending.step, 0) << "the defeat ended";
  EXPECT_EQ(RankingPending, 0);
  EXPECT_EQ(SceneState, 7) << "the save scene follows";
  bool inserted = false;
  for (const RankingRow& row : GameSave.rankings[kNormalPlay]) inserted |= row.score == uint32_t(Score);
  EXPECT_TRUE(inserted);
}

TEST_F(FinalBossEnd, TheTwelfthRoundEndsOnTheEndScreenTheRankingThenTheEnding) {
  RoundCount = 11;
  CameraRecords[0].target[0] = CameraRecords[0].eye[0] = 0;
  body_.x = 1;  // the camera is on the body at once
  CameraRecords[0].eye[2] = 1850;
  int frames = 0;
  bool filled = false, epilogue = false;
  while (Boss008Ending.step != 0 || frames == 0) {
    const bool naming = RankingScreenState.state == 1 && NameEntryState.position < kNameFinished;
    Frame(naming ? kPadCircle : 0);
    ++frames;
    if (TheEndState == 1 && TheEndFrame == 420) {
      filled = At(600, 420) == 0x80f8f8;  // red 248, green 248, blue 128
      epilogue = ShowsRow(32, 82, 4);      // the epilogue's first entry
    }
    if (frames > 5000) break;
  }
  EXPECT_TRUE(filled) << "the end screen's colour fills the screen behind it";
  EXPECT_TRUE(epilogue);
  EXPECT_EQ(Boss008Ending.step, 0);
  EXPECT_EQ(RankingPending, 0);
  EXPECT_EQ(GameState, kEnding) << "the ending follows";
}

}  // namespace
