// The boot-time choice of the frame rate: the shooter always runs at 60 frames a second.
#pragma once

// The save record's frequency setting := 1 (60 Hz), and the game core's copy with it;
// FrameRate := 60 (it would be 50 with the setting 0); then the ship, enemy and shot speed
// tables, which read the setting. Once at boot, after InitSaveDefaults.
void SetupFrameRate();
