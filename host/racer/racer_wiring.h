// The racer's wiring: the one place that fills the link table of every racer module with the
// routines of the modules it calls out to. A start-up calls WireRacer, then CheckRacerWiring,
// before anything else. A slot whose provider is not built yet holds a routine that halts with
// "<Table>.<field>: not built yet" when it is called, so the program runs until that path is
// reached and nothing is silently missing.
#pragma once

#include <vector>

#include "platform/core/links.h"

// Registers the I/O processor's modules the racer ships (the card's, the sound's and voicesrv)
// with the module loader, before the start-up loads them.
void RegisterRacerModules();

// Fills every field of every racer link table.
void WireRacer();

// Halts with "wiring: <Table>.<field> is empty" for the first empty field of the racer's tables;
// returns when every field is filled.
void CheckRacerWiring();

// Every racer link table back to empty, as before a start-up (for tests that wire and start
// over).
void UnwireRacer();

// One link table of the racer: its instance's name and its slots as they are now.
struct RacerLinkTableSlots {
  const char* table;
  std::vector<platform::LinkSlot> slots;
};
// Every racer link table, in the order the check goes through them.
std::vector<RacerLinkTableSlots> RacerWiringSlots();
