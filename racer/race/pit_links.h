// The pit crew's slots of the race's link tables: the race keeps the pit records as words of
// its own and reaches the crew through RaceLinks (set-up, stop, updates) and RaceDrawLinks
// (state and draws). The racer's wiring calls WirePitLinks; tests of whole races do the same.
#pragma once

// Fills every pit slot of RaceLinks and RaceDrawLinks.
void WirePitLinks();
