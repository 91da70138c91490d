#include "platform/card/dbc.h"

namespace dbc {
namespace {
bool g_running = false;
}  // namespace

int Init() {
  g_running = true;
  return 0;
}

void End() { g_running = false; }

bool Running() { return g_running; }

}  // namespace dbc
