// The challenge hub (game state 16 of CHALLENGE play): between rounds the stage loop runs this
// 3D screen in the style of the shop, twelve round models on a two-row shelf that scrolls, a
// free cursor, a label panel per round and two buttons, EXIT (the challenge ends and the save
// scene follows) and STORE (the lab). The money shown is the save record's challenge bank.
// Choosing an unlocked round starts it as an ordinary stage with the bank as money, one life and
// the NORMAL level. The hub's packs load on the loader thread behind the loading scene.
//
// HubState: 0 start the load, 4 loading, 1 the shelf, 8 fading out to a round, 9 the round
// starts, 7 fading out to leave, 3 leaving, 6 fading out to the lab, 2 the lab, 5 fading back in.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "shooter/data/hub_tables.h"
#include "shooter/frontend/shop.h"

// The sound effects of the hub, the lab and the gallery.
#define HUB_LINKS(X) X(playSe, void (*)(int number, int second))
PLATFORM_LINK_TABLE(HubLinkTable, HUB_LINKS);
extern HubLinkTable HubLinks;

enum : int32_t {
  kHubStartLoad = 0, kHubShelf = 1, kHubLab = 2, kHubLeaving = 3, kHubLoading = 4,
  kHubFromLab = 5, kHubToLab = 6, kHubToLeave = 7, kHubToRound = 8, kHubStartRound = 9,
};

extern int32_t HubState;
extern int32_t HubFrame;
extern float HubOffset;
extern float HubCursor[3];
extern int32_t SelectedRound;
extern ShopPlace RoundPlace[kHubRounds];
extern int32_t RoundHover[kHubRounds];
extern ShopCamera HubSavedCamera;
// The loaded models: rounds 0-11 and the locked model 12; the five further models of the hub
// pack; the lab pack's eight (prepared, never drawn).
extern void* HubRoundModels[kHubRoundModels];
extern void* HubExtraModels[kHubExtraModels];
extern void* LabPackModels[kLabPackModels];
extern void* HubModelBlock;
extern void* LabModelBlock;
// Where the hub's textures go (from GsTexPointer, which is not advanced).
extern uint32_t HubGsPointer;

// One frame of the hub; the stage loop calls it in game state 16.
void RunChallengeHub();
// The loader-thread body: the hub pack and the lab pack, their textures sent and their models
// prepared.
void HubLoaderBody(void* arg);
void InitChallengeHub();
void UpdateChallengeHub();
void DrawChallengeHub();
void DrawHubScene();
void DrawHubLabels();
void LeaveChallengeHub();
// Frees both model blocks and clears every model pointer.
void FreeHubAssets();
// True when round i (0-11) may be chosen: its bit in the save record's round-unlock mask.
bool RoundUnlocked(int round);
// What a press over an unlocked round does: sound 23, the music fades, the screen fades out,
// the item bonus rises by 10 for the round chosen last time (else 0), and the round is chosen.
void ChooseRound(int round);
// The hub's money: the save record's bank (shown by the head-up display).
void ShowBank();
