// Scene 3, the ranking screen over the replay run: in stage mode the banner, then the race
// result, the best laps, the round standings and the player's round, 300 frames each; in the
// one-car race only the banner.
#include "racer/frontend/myCF_Ranking.h"

#include "racer/core/settings.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_Sprite.h"

// Init calls create_map_obj without a test, so the link must be filled before the scene starts.
myCF_RankingLinkTable myCF_RankingLinks;
myCF_RankingState myCF_RankingScreen = {};

namespace {

constexpr uint8_t kPlayerRed[4] = {109, 21, 9, 128};
constexpr uint8_t kGold[4] = {141, 128, 16, 128};

constexpr int32_t kPlayerRow = 0;
constexpr int32_t kCourses = 6;
// The cycle is the banner plus four pages, 600 + 4 * 300 = 1800. A change to one length or to the
// number of pages must be carried into the total.
constexpr int32_t kBannerFrames = 600, kPageFrames = 300, kCycleFrames = 1800;
constexpr int32_t kNoItem = -1;

void Item(int32_t item, const uint8_t* colour = kFrontNeutral, int32_t k = 0, float dx = 0.0f,
          float dy = 0.0f) {
  Layout_DrawItem(item, k, &LayoutFullRect, colour, dx, dy, 1.0f, 1.0f);
}

// The car count of the play mode bounds the rows of the three table pages.
int32_t Rows() { return Rules_CarCount(Settings_GetPlayMode()); }
int32_t Race() { return myCF_RankingScreen.race; }

const uint8_t* TextColour(int32_t row) { return row == kPlayerRow ? kPlayerRed : kFrontNeutral; }
const uint8_t* NameColour(int32_t row) { return row == kPlayerRow ? kPlayerRed : kGold; }
// Gold marks a rank that meets the requirement: with a required rank of 3, ranks 1 to 3 are gold
// and 4 is neutral.
const uint8_t* RankColour(int32_t rank) {
  return rank <= myCF_Progress_GetRequiredRank() ? kGold : kFrontNeutral;
}

// Rejects rank 0, which the record getters return for a bad index or a race without standings, and
// ranks beyond the cars taking part.
bool Shown(int32_t rank) { return rank >= 1 && rank <= Rows(); }

void Name(int32_t row, int32_t first_item, float dx) {
  int8_t name[3];
  // The getter writes the three glyphs just for a valid stage row, so the row must be one before
  // they are used as sprite offsets.
  myCF_Record_GetStageName(name, row);
  for (int32_t g = 0; g < 3; ++g) Item(first_item + g, NameColour(row), name[g], dx);
}

// Draws one digit and its ordinal, which is enough because ranks stay within the eight stage rows.
void Rank(int32_t rank, int32_t units_item, int32_t ordinal_item, const uint8_t* colour, float dx,
          float dy) {
  Layout_DrawNumber(rank, kNoItem, kNoItem, units_item, dx, dy, colour);
  Layout_DrawPosition(ordinal_item, rank, dx, dy, colour);
}

// The four column headings shared by the pages.
void Headings(float dx300, float dx301) {
  Item(300, kFrontNeutral, 1, dx300);
  Item(301, kFrontNeutral, 3, dx301);
}

// Applies in race 6 alone, and compares the shared rank, so a tie at the required rank still
// counts as reaching it. Draw hides the model each frame, so this has to be called again for as
// long as it should be seen.
void DrawGameOverWhenOut() {
  if (myCF_Progress_GetRace() != 6) return;
  if (myCF_Record_GetRoundRankShared(kPlayerRow) > myCF_Progress_GetRequiredRank())
    myCF_3D_SetShown(0, 1);
}

}  // namespace

// The printed rank is the shared one, while the tie-broken rank sets the line, 32 pixels apart.
// Two cars tied for second both print 2, one at dy 32 and the other at 64; using the shared rank
// for dy would draw them over each other.
void myCF_Ranking_DrawRaceResult() {
  const int32_t p = Race();
  Item(293 + p);
  Item(299);
  Headings(10, 10);
  Item(302, kFrontNeutral, 0, 10);
  Item(303, kFrontNeutral, 0, 10);
  Item(573, kFrontNeutral, 0, 66);
  for (int32_t row = 0; row < Rows(); ++row) {
    const int32_t r = myCF_Record_GetTimeRank(p, row);
    if (!Shown(r)) continue;
    const float dy = 32.0f * float(myCF_Record_GetTimeRankBroken(p, row) - 1);
    const uint8_t* text = TextColour(row);
    Rank(r, 305, 321, text, 0.0f, dy);
    int8_t name[3];
    myCF_Record_GetStageName(name, row);
    for (int32_t g = 0; g < 3; ++g) Item(329 + g, NameColour(row), name[g], 10, dy);
    Layout_DrawTime(353, uint32_t(myCF_Record_GetStageTime(p, row)), text, 0.0f, dy);
    Layout_DrawNumber(myCF_Record_GetStagePoints(p, row), kNoItem, 417, 418, 0.0f, dy, text);
    Item(433, text, 0, 0, dy);
  }
}

// Ordered by lap rank, so a car can stand on a different line here than on the race result. The
// time item is the one that page uses, moved 80 pixels right.
void myCF_Ranking_DrawBestLaps() {
  const int32_t p = Race();
  Item(441 + p);
  Item(447);
  Headings(70, 80);
  Item(450, kFrontNeutral, 0, 25);
  for (int32_t row = 0; row < Rows(); ++row) {
    const int32_t r = myCF_Record_GetLapRank(p, row);
    if (!Shown(r)) continue;
    const float dy = 32.0f * float(myCF_Record_GetLapRankBroken(p, row) - 1);
    const uint8_t* text = TextColour(row);
    Rank(r, 451, 467, text, 0.0f, dy);
    int8_t name[3];
    myCF_Record_GetStageName(name, row);
    for (int32_t g = 0; g < 3; ++g) Item(475 + g, NameColour(row), name[g], 16, dy);
    Layout_DrawTime(353, uint32_t(myCF_Record_GetStageLap(p, row)), text, 80.0f, dy);
  }
}

void myCF_Ranking_DrawRoundStandings() {
  Item(563);
  Item(569);
  Headings(70, 80);
  Item(572, kFrontNeutral, 0, 25);
  Item(573, kFrontNeutral, 0, 45);
  for (int32_t row = 0; row < Rows(); ++row) {
    const int32_t r = myCF_Record_GetRoundRankShared(row);
    if (!Shown(r)) continue;
    const float dy = 32.0f * float(myCF_Record_GetRoundRank(row) - 1);
    const uint8_t* text = TextColour(row);
    // Here the rank's colour tells whether it meets the requirement, while the name and points
    // keep the player's colour.
    Rank(r, 451, 467, RankColour(r), 0.0f, dy);
    int8_t name[3];
    myCF_Record_GetStageName(name, row);
    for (int32_t g = 0; g < 3; ++g) Item(475 + g, NameColour(row), name[g], 16, dy);
    Layout_DrawNumber(myCF_Record_GetRoundPoints(row), kNoItem, 417, 418, -60.0f, dy, text);
    Item(433, text, 0, -60, dy);
  }
}

// Shows one line per race for row 0 alone. Courses are turned into race positions, and the
// position sets both the line and the race's label item.
void myCF_Ranking_DrawPlayerRound() {
  Item(184);
  Name(kPlayerRow, 185, 0);
  Item(188);
  Item(189, kFrontNeutral, 1);
  Item(190);
  Item(191);
  Item(192, kFrontNeutral, 0, 20);
  const int32_t course_now = myCF_GetCourse();
  for (int32_t course = 0; course < kCourses; ++course) {
    const int32_t c = myCF_CourseToPosition(course);
    const int32_t d = myCF_Record_GetTimeRank(c, kPlayerRow);
    // Races after the current one have rank 0, because ComputeStandings clears all six and fills
    // those up to the current race. Their lines stay empty.
    if (d < 1 || d > 8) continue;
    // Lines are 38 pixels apart from an offset of 16, so the third race, c = 2, is at 92.
    const float dy = 38.0f * float(c) + 16.0f;
    const uint8_t* colour = course == course_now ? kPlayerRed : kFrontNeutral;
    Rank(d, 451, 467, colour, 60.0f, dy);
    Layout_DrawTime(353, uint32_t(myCF_Record_GetStageTime(c, kPlayerRow)), colour, 55.0f, dy);
    Layout_DrawNumber(myCF_Record_GetStagePoints(c, kPlayerRow), kNoItem, 417, 418, 30.0f, dy,
                      colour);
    Item(433, colour, 0, 30, dy);
    // No dy is passed: the labels are six separate items, 193 to 198.
    Item(193 + c, colour);
  }
  Item(283);
  Item(284);
  Layout_DrawNumber(myCF_Record_GetRoundPoints(kPlayerRow), kNoItem, 285, 286, 0.0f, 0.0f,
                    kFrontNeutral);
  Item(287);
  Item(288);
  Item(189, kFrontNeutral, 1, -10, 296);
  const int32_t rank = myCF_Record_GetRoundRankShared(kPlayerRow);
  const uint8_t* colour = RankColour(rank);
  Layout_DrawNumber(rank, kNoItem, 290, 291, 0.0f, 0.0f, colour);
  Layout_DrawPosition(292, rank, 0.0f, 0.0f, colour);
}

void myCF_Ranking_Init() {
  myCF_RankingScreen.race = myCF_CourseToPosition(myCF_GetCourse());
  myCF_RankingScreen.page_timer = 0;
  if (Settings_GetPlayMode() == kPlayStage) {
    myCF_SetPlayer(myCF_GetFirstPlayer());
    // Storing must come before computing, since the ranks and points are worked out from the
    // stored times.
    myCF_Record_StoreStageRace(myCF_RankingScreen.race);
    myCF_Record_ComputeStandings(myCF_RankingScreen.race);
  }
  myCF_3D_SetupView();
  // Puts the game-over model in slot 0, the slot that Draw hides and DrawGameOverWhenOut shows.
  myCF_3D_SetSlot(kMyCF3D_Gameover, 0, 0, 1);
  myCF_RankingLinks.create_map_obj();
  myCF_Manager_SetOverlayFlush(2, 0);
  myCF_Manager_SetOverlayFlush(1, 1);
}

int32_t myCF_Ranking_Update(int32_t) {
  myCF_3D_UpdateAll();
  return -1;
}

void myCF_Ranking_Exit() { myCF_3D_ReleaseAll(); }

int32_t myCF_Ranking_Draw() {
  myCF_Manager_SetOverlay(0);
  // Starts each frame with the model hidden, so it disappears as soon as the banner gives way to a
  // page.
  myCF_3D_SetShown(0, 0);
  if (Settings_GetPlayMode() == kPlayStage) {
    int32_t& t = myCF_RankingScreen.page_timer;
    // Time passes by draw calls, so the page lengths hold when this runs once a frame.
    ++t;
    if (t >= kCycleFrames) {
      // The tests run from the latest page back, so the first threshold passed decides. At t =
      // 1250 the limit of 1500 fails and 1200 passes, which gives the round standings.
      t = 0;
    } else if (t >= kBannerFrames + 3 * kPageFrames) {
      myCF_Ranking_DrawPlayerRound();
    } else if (t >= kBannerFrames + 2 * kPageFrames) {
      myCF_Ranking_DrawRoundStandings();
    } else if (t >= kBannerFrames + kPageFrames) {
      myCF_Ranking_DrawBestLaps();
    } else if (t >= kBannerFrames) {
      myCF_Ranking_DrawRaceResult();
    } else {
      myCF_Sprite_DrawRankingFrame(kFrontNeutral);
      DrawGameOverWhenOut();
    }
  } else {
    myCF_Sprite_DrawRankingFrame(kFrontNeutral);
  }
  // Comes after the page choice, so that a model switched on in this frame is drawn in it.
  myCF_3D_DrawAll(1);
  myCF_Manager_SetOverlay(1);
  return 1;
}
