// Scene 3, the ranking screen: the 2D layer of the replay run after a stage race or a one-car
// race (its four scene routines are declared with the others in myCF_Scenes.h). In stage mode it
// cycles the banner (600 frames) and four pages of the stage standings (300 frames each); in the
// one-car race it shows the banner only. It never leaves by itself: the replay ends the race.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

struct myCF_RankingState {
  int32_t race;        // the course's position: the race of the round just run
  int32_t page_timer;  // frames, 0 at the init
};
extern myCF_RankingState myCF_RankingScreen;

// The pages (layout items of the race-side table).
void myCF_Ranking_DrawRaceResult();
void myCF_Ranking_DrawBestLaps();
void myCF_Ranking_DrawRoundStandings();
void myCF_Ranking_DrawPlayerRound();

// What the screen asks of the race: the course's objects made again for the replay.
#define MYCF_RANKING_LINKS(X) X(create_map_obj, void (*)())
PLATFORM_LINK_TABLE(myCF_RankingLinkTable, MYCF_RANKING_LINKS);
extern myCF_RankingLinkTable myCF_RankingLinks;
