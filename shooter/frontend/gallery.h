// The gallery (scene 5): the viewer of every creature met in play. A list of 59 entries on the
// left (24 lines that scroll), a view window where the chosen entry's model turns and zooms
// under the player's hand, and a help panel. An entry shows its name only when its bit is set in
// the save record's gallery mask; entry 0, the player's ship, is set by the record's defaults.
// The 57 kinds load one at a time through the gallery's own routine rows, on the loader thread,
// while the gallery keeps running; at most one kind is loaded, as one group.
//
// Entries, rows and kinds: list entry n = cursor line + scroll. The row shown is n for n <= 52,
// n + 1 for 53..56, and 53 for 57 and 58 (57 with GalleryVariant 1: the final boss's head).
// Kind row r is kind r for rows 1-34 (the small enemies), r + 12 for 35-45 (the bases), r - 11
// for 46-57 (the bosses).
//
// GalleryState: 0 set-up, 1 running, 3 fading out, 2 leaving to the title.
#pragma once

#include <cstdint>

#include "shooter/core/actors/actors.h"
#include "shooter/data/hub_tables.h"

extern int32_t GalleryState;  // defined with the title, which sets it to 0
extern int32_t GalleryCursorRow;
extern int32_t GalleryScroll;
extern int32_t GalleryRow;      // -1 nothing, 0 the ship, 1-57 a kind row
extern int32_t GalleryVariant;  // 1 when entry 57 chose row 53
extern uint64_t GallerySeenMask;
extern float GalleryZoom, GalleryZoomMax, GalleryZoomMin;
extern int32_t GalleryYaw;
extern int32_t GalleryRepeat;
extern int32_t GallerySoundGate;
// The run's finds: UnlockGalleryEntry sets bits here; a CHALLENGE round starts it from the save
// record's mask and its end ORs it back (StartGalleryRun, CarryGalleryRun).
extern uint64_t GalleryRunMask;
// Where every kind's textures go: the GS word after the shop's and the gallery's pictures.
extern uint32_t GalleryKindTexBase;

// A kind row's routines: its load, unload and draw (the draw takes the kind's group and draws
// it at the current matrix).
struct GalleryKindRoutines {
  void (*load)();
  void (*unload)();
  KindRoutine draw;
};
// The kind of kind row r (1-57), or 0 outside.
int GalleryRowKind(int row);
// The routines of kind row r (1-57), null outside or for a kind whose module is not built.
const GalleryKindRoutines* GalleryKindRow(int row);
// The row list entry n shows (-1..57), with the variant word it sets.
int GalleryEntryRow(int entry, int32_t* variant);
// The gallery bit of object kind 0-57 (0 the ship), or -1 outside.
int GalleryBitOfKind(int kind);

// The scene 5 handler, once a frame.
void RunGallery();
// Sets the kind's bit in GalleryRunMask.
void UnlockGalleryEntry(int kind);
// The run mask from the save record's two words / ORed back into them.
void StartGalleryRun(uint32_t savedLow, uint32_t savedHigh);
void CarryGalleryRun();

// GallerySeenMask := the save record's gallery mask, with bit 58 set when bit 57 is.
void ReadGallerySeenMask();
void GalleryInit();
void GalleryUpdate();
void GalleryDraw();
void DrawGalleryView();
void DrawGalleryList();
void DrawGalleryHelp();
void DrawGalleryFrames();
// The loader-thread body: the row's kind loaded, one group created and cut to its first member
// (bosses keep all their parts).
void GalleryKindLoader(void* arg);
