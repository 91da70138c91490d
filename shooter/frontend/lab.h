// The lab: the store behind the challenge hub's STORE button, run as the hub's state 2. It sells
// permanent unlocks for the challenge bank: four extra rounds in a chain (each NEWROUND item
// offers the next), four options and six extra shop items. A purchase sets its bit in the save
// record's lab purchase word at once; the chain opens the offers and the rounds every frame. The
// shelf, cursor, panels and EXIT button work as the hub's and the shop's.
//
// LabState: 0 set-up, 1 fading in, 4 shopping, 2 fading out after EXIT, 5 handing back to the
// hub, 3 nothing.
#pragma once

#include <cstdint>

#include "shooter/data/hub_tables.h"
#include "shooter/frontend/shop.h"

enum : int32_t { kLabSetUp = 0, kLabFadeIn = 1, kLabFadeOut = 2, kLabIdle = 3, kLabShopping = 4,
                 kLabHandBack = 5 };

extern int32_t LabState;
extern float LabOffset;
extern float LabCursor[3];
extern ShopPlace LabPlace[kLabItems];
extern int32_t LabHover[kLabItems];
// The model of each item on offer (0-13) and, in entry 14, the model of an item not on offer.
constexpr int kLabModels = kLabItems + 1;
extern void* LabModels[kLabModels];

// One frame of the lab (the hub's state 2).
void RunLab();
void InitLab();
void UpdateLab();
void DrawLab();
void DrawLabScene();
void DrawLabLabels();
void EndLab();
// Whether item i is on offer / bought, from the save record's words.
bool LabItemOffered(int item);
bool LabItemBought(int item);
// A press over item i: bought when it is on offer, not bought yet and the bank holds its price.
// True when it was bought.
bool BuyLabItem(int item);
// The chain: each NEWROUND item bought offers the next and unlocks its round.
void ApplyLabChain();
