/*
 * Keeps the launcher's arguments from the start of the run in module state, so that the exit can
 * hand the same vector back with the status in it.
 */
#include "shooter/core/launcher.h"

#include <cstdio>
#include <cstring>

#include "platform/core/kernel.h"
#include "platform/gs/gs.h"
#include "platform/gs/regs.h"

namespace {

int g_argc = 0;
char** g_argv = nullptr;
char g_status_text[16];

}  // namespace

void ParseLauncherNumber(const char* text, uint16_t* out) {
  uint16_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    // The cast wraps at 65536, so "70000" gives 4464.
    value = uint16_t(value * 10 + (*p - '0'));
  }
  *out = value;
}

void ReadLauncherArgs(int argc, char** argv, uint16_t* n1, uint16_t* n2, uint16_t* n3,
                      uint16_t* n4, uint16_t* n5, uint16_t* n6) {
  g_argc = argc;
  g_argv = argv;
  // The vector is already kept here, so a short argument list still reaches the exit.
  if (argc < 7) return;
  uint16_t* outs[6] = {n1, n2, n3, n4, n5, n6};
  for (int i = 0; i < 6; ++i) ParseLauncherNumber(argv[i + 1], outs[i]);
}

int LauncherArgc() { return g_argc; }
char** LauncherArgv() { return g_argv; }

void ExitToLauncher(int status) {
  gs::Gs& gs = gs::Get();
  gs.WritePrivileged(gs::kPMODE, 0);
  gs.WritePrivileged(gs::kBGCOLOR, 0);
  if (g_argc >= 8 && g_argv != nullptr) {
    int n = std::snprintf(g_status_text, sizeof g_status_text, "%d", status);
    char* slot = g_argv[7];
    // The old text's terminator leaves room for the new one: "00" can take 12, but "0" cannot.
    if (slot != nullptr && std::strlen(slot) >= size_t(n)) {
      std::memcpy(slot, g_status_text, size_t(n) + 1);
    } else {
      g_argv[7] = g_status_text;
    }
  }
  ee::LoadExecPS2(kLauncherPath, g_argc, g_argv);
}
