// The racer's program entry: the launcher's arguments, the heap, the build report, the I/O
// processor with its modules, the screen and the libraries, every module of the game started in
// a fixed order, the title requested; then one loop a frame (input, top-level mode, sound) until
// the attract demo asks to quit, and the launcher started again.
//
// Start-up, in order: the launcher's arguments; the exit flag cleared; the heap pre-extended;
// the build report; Sys_Init (the I/O processor reset with its image, the screen, the platform
// modules and the sound modules, the pads, the graphics plug-ins, the graphics layer, timer 0,
// the QDX library); the modes; the card layer; the sound client; the settings; the input; the
// front-end defaults; the wheel check; the card check; the pause picture; play mode 5; the
// title scene requested; the boot logo.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

// ---- Calls to the front end -------------------------------------------------------------------
// The start-up calls these routines of the front end, which sits above the racer's core.
#define SYS_MAIN_LINKS(X)                                                                   \
  X(init_front_end, void (*)())          /* the front-end defaults (myCF_InitFrontEnd) */     \
  X(boot_card_check, void (*)())         /* the boot card check (myCF_BootCardCheck) */      \
  X(change_scene, void (*)(int32_t scene)) /* a scene request (myCF_Manager_ChangeScene) */   \
  X(logo_show, int32_t (*)())            /* the boot logo (myCF_Logo_Show) */
PLATFORM_LINK_TABLE(SysMainLinkTable, SYS_MAIN_LINKS);
extern SysMainLinkTable SysMainLinks;

// ---- Words ------------------------------------------------------------------------------------
// Cleared at start; only the attract-demo race sets it (with a request of mode -1).
extern int32_t SysExitFlag;

constexpr uint32_t kSysStackReserve = 0x101000;
constexpr uint32_t kSysMainMemory = 32u << 20;
constexpr int kSysExitStatus = 5;
// Timer 0's mode at boot: counting, at the bus clock divided by 256.
constexpr uint32_t kSysTimer0Mode = 0x82;
constexpr int kSysHipPlugs = 6;

// ---- Routines ---------------------------------------------------------------------------------
// The whole program: start-up, the frame loop, the exit to the launcher. Does not return.
[[noreturn]] void Sys_Main(int argc, char** argv);
// The start-up steps up to the boot logo (everything before the frame loop).
void Sys_Boot(int argc, char** argv);
// One frame of the loop: input poll, the top-level mode, the sound service.
void Sys_Frame();
// The frame loop: frames while the exit flag is clear, then until no mode is current.
void Sys_RunLoop();
// The exit: the pause picture freed, the pads ended, the SIF command layer ended, then the
// launcher started with status 5. Does not return.
[[noreturn]] void Sys_Exit();

// The heap size the start-up computes: 32 MB less the program image, the stack reserve and 4 KB.
uint32_t Sys_HeapSize();
void Sys_Init();
void Sys_InitIop();
// Loads one module from the module directory, again until it loads; the module id.
int Sys_LoadModule(const char* name, int arglen, const char* args);
// An empty hook around the heap's big users.
void Sys_MemoryHook();

// Pointer into `path` after its last backslash (the whole path without one); when `out` is
// given, the file name is copied there too.
const char* Path_FileName(char* out, const char* path);
// Copies src into dest (src null: dest as it is), then puts `ext` after the last '.' of dest.
// Null when dest has no '.' after its first character (dest keeps the copied text).
char* Path_ReplaceExt(char* dest, const char* src, const char* ext);
