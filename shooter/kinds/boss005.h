// BOSS005 (kind 39), the boss of stage index 4: a body drifts in from the right with a tree of
// fifteen nodes fanned out to its left (a root at the body, two branches, four twigs, eight
// tips), each bobbing and now and then shaking. The tree is cut from the outside in: only the
// outermost living level can be hurt, inner levels answer with the blocked sound, and a node
// fires once all its children are gone. The root's destruction beats the boss. After the first
// minute every node can be hurt, nobody fires and the body chases the ship.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/boss_frame.h"

constexpr int kBoss005Kind = 39;
constexpr int kBoss005Pieces = 22;
constexpr int kBoss005Nodes = 15;

enum Boss005Object {
  kBoss005Root = 0,       // 7 damage looks
  kBoss005CoreA = 7,
  kBoss005CoreB = 8,
  kBoss005Fitting = 9,
  kBoss005Branch = 10,    // 8 looks
  kBoss005BranchCap = 18,
  kBoss005Twig = 19,      // 4 looks
  kBoss005TwigCap = 23,
  kBoss005Tip = 24,       // 2 looks
  kBoss005TipCap = 26,
  kBoss005Joined = 27,    // 21 (the last is not drawn)
  kBoss005Loose = 48,     // 20
  kBoss005Piece20 = 68,
  kBoss005Piece21 = 69,
  kBoss005ClearObjects = 70,  // 3
};

// Levels of the tree (the broken set names the target level).
enum Boss005Level { kBoss005Tips = 0, kBoss005Twigs = 1, kBoss005Branches = 2, kBoss005RootLevel = 3 };

extern BossKindAssets Boss005Assets;

void LoadBoss005();
void UnloadBoss005();
int SpawnBoss005(EnemyGroup* group);
int MoveBoss005(EnemyGroup* group);
int DrawBoss005(EnemyGroup* group);
EnemyMember* AddBoss005Part(EnemyGroup* group);
int EnterBoss005(EnemyGroup* group);
int FightBoss005(EnemyGroup* group);
int DefeatBoss005(EnemyGroup* group);
void SwayBoss005Parts();
bool HasBoss005LivePart(const EnemyMember* node);
int GetBoss005BrokenSet();
// Node n of the tree: 0 the root, 1-2 the branches, 3-6 the twigs, 7-14 the tips.
EnemyMember* Boss005Node(int n);

struct Boss005Shake {
  BossSwing swing;
  int32_t wait;
};

struct Boss005State {
  Boss005Shake shakes[kBoss005Nodes];  // in child-first walk order
  float drift;
  float chaseY;
  int32_t swayTimer;
  int32_t smartBomb;     // set by the player's smart bomb, cleared every frame
  int32_t drawStep;      // defeat: 0 blinking core, 1 pieces joined, 2 pieces apart
  int32_t blink;
  BossDefeat defeat;
  float floorOffsets[kBoss005Pieces];
};
extern Boss005State Boss005;
