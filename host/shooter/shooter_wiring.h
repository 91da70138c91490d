// The shooter's wiring: the one place that fills every link table of the shooter's modules with
// its provider, and the check that a real start-up runs before anything else.
#pragma once

#include <string>
#include <vector>

#include "platform/core/links.h"

// One link table: the name of its global instance and its slots.
struct ShooterLinkTableSlots {
  std::string table;
  std::vector<platform::LinkSlot> slots;
};

// Fills every field of every table. A slot whose provider is not built yet gets a routine that
// halts with "<Table>.<field>: not built yet" when it is called.
void WireShooter();
// After WireShooter: the boot goes from the logo straight into stage play at `stage` (0-11)
// where the title would run, with `money` gold; with `atBoss` the stage's bases are taken away
// on the first frame of wave play, so that the boss comes at once.
void WireStageStart(int stage, int money = 0, bool atBoss = false);
// After WireShooter: the boot goes from the logo straight into the ending of a NORMAL game that
// played all twelve rounds (GameState 19), where the title would run.
void WireEndingStart();
// Halts with "wiring: <Table>.<field> is empty" for the first empty slot of any table.
void CheckShooterWiring();
// Every table of the shooter with its slots, in the order the check visits them.
std::vector<ShooterLinkTableSlots> ShooterLinkTables();
// Registers the I/O processor's modules the shooter ships (the card's and the sound's) with the
// module loader, before the start-up loads them.
void RegisterShooterModules();
