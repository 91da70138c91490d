// The slots of the game core's link tables whose providers are modules of the core itself: the
// ship's fire and sound, the shot system's sound, the hit code's shot and coin lists, the ring
// shifts of the members, shots, coins and effects, the loading scene's draws, the caption reset
// and the music stop. The program's wiring calls it first and fills the slots that lie above the
// core; the core's tests call it for the providers they run against.
#pragma once

void WireCoreLinks();
