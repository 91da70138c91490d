// The launcher interface shared by both programs of the disc: the numbers the launcher passes,
// and the return to the launcher with the exit status at the end of a run.
#pragma once

#include <cstdint>

// The launcher program that starts both games and that they start again at their end.
inline constexpr const char* kLauncherPath = "cdrom0:\\SCE_DD\\SCE_DD.ELF;1";

// Reads an unsigned decimal number: value := value * 10 + (c - '0') for every character up to
// the terminating zero, kept in 16 bits. Non-digits are folded in as they stand; "" gives 0.
void ParseLauncherNumber(const char* text, uint16_t* out);

// Keeps argc and argv for ExitToLauncher. With argc 7 or more, parses argv[1] to argv[6] into
// the six outputs in order; with fewer arguments the outputs keep the caller's values.
void ReadLauncherArgs(int argc, char** argv, uint16_t* n1, uint16_t* n2, uint16_t* n3,
                      uint16_t* n4, uint16_t* n5, uint16_t* n6);

// Darkens the screen (PMODE and BGCOLOR := 0), writes `status` as "%d" into argv[7] of the kept
// arguments when there are at least eight of them, and starts the launcher with the kept argc
// and argv. Does not return.
//
// argv[7] is the launcher's buffer for the status. The text is written into it in place when it
// fits the text the buffer already holds; otherwise argv[7] is pointed at this module's own
// buffer holding the status, so that nothing is written past the launcher's bytes.
[[noreturn]] void ExitToLauncher(int status);

// The kept argument count and vector (0 and null until ReadLauncherArgs).
int LauncherArgc();
char** LauncherArgv();
