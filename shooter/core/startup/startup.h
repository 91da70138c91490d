// The shooter's start-up and shut-down: the console brought up in a fixed order (UsrInitSystem),
// the assets that stay resident for the whole run loaded behind a two-frame "NOW LOADING..."
// screen, the default view, the two vertical-blank handlers, and the end of a run, which starts
// the launcher again.
//
// Steps of the start-up, in order: launcher numbers; allocator statistics; SIF, I/O heap and
// disc; the I/O processor reset with "cdrom0:\MODULES\IOPRP280.IMG;1" (retried, "miss"), then
// SIF and I/O heap again; the disc (stops on failure); the GS reset; the media mode; the
// thirteen I/O modules one by one (each retried); the DMA and graphics paths; the save defaults
// and the frame rate; the render library; the blank start (both buffers black before the
// display shows them, the vertical-blank handlers); the card's device library and the pads; the
// put buffer, screen and debug font; one vertical-sync wait; the stream file table, the music,
// the music requests, the kit's sound defaults and the loader thread; the default view, the kept
// list and the resident assets.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

// ---- Calls to the front end -------------------------------------------------------------------
// The start-up calls these routines of the front end, which sits above the game core.
#define STARTUP_LINKS(X)                                                                \
  X(initSaveDefaults, void (*)())  /* the live save record's defaults (InitSaveDefaults) */ \
  X(setupFrameRate, void (*)())    /* the frequency setting and FrameRate (SetupFrameRate) */ \
  X(loadBalloon, void (*)())       /* the shop balloon's pack and textures (LoadBalloon) */
PLATFORM_LINK_TABLE(StartupLinkTable, STARTUP_LINKS);
extern StartupLinkTable StartupLinks;

// ---- Words ------------------------------------------------------------------------------------
// Cleared at the start of the entry routine; the title screen sets it to leave the frame loop.
extern uint8_t QuitFlag;
// The sixth launcher number: 0 puts the disc into CD media mode, anything else DVD (1 when the
// launcher passed no numbers).
extern uint16_t MediaValue;
// The IOP replacement image and the modules the start-up loads, in their order, are the disc's
// boot files (shooter/data/boot_files.h).

// ---- Routines ---------------------------------------------------------------------------------
// The start-up sequence, then the resident assets; returns when the frame loop may begin.
void UsrInitSystem(int argc, char** argv);
// Prints the runtime allocator's statistics ("arean: %0d\n" ... "keepcost: %0d\n"), allocates
// and frees one probe block of the free memory and returns its size.
int PrintHeapStats();
// Default lights and projection: ambient 0.3, light 0 white-grey along -z, stack 1 of depth 128,
// depth range 0.3 to 9000, perspective 0xaab, 4/3, 0.3 to 8000; stack 1 selected.
void SetDefaultView();
// Two frames of "NOW LOADING..." at (208, 208) in colour row 5 on black, each ended by EndFrame.
void ShowNowLoading();
// Boot-time loading: the font, the two-frame loading screen, the sound-effect bank, the test and
// fade pictures, then the ship, the coins, the balloon, the stage-name pictures and the ending
// models at GsTexPointer; GsTexBase ends above all of them.
void LoadResidentAssets();
// The vertical-blank handlers: the render library's counters; both return 1.
int OnVBlankStart(int cause, void* arg);
int OnVBlankEnd(int cause, void* arg);
// After the frame loop: sound, pads and SIF commands ended, the statistics printed, then the
// launcher started with the exit status 5. Does not return.
[[noreturn]] void ShutDownToLauncher();
