/*
 * Keeps the registered rows in one list, keyed by the third header byte, until the reset hook
 * empties it.
 */
#include "platform/dav/plugins.h"

#include "platform/core/machine.h"

namespace dav {

namespace {

std::vector<HipPlugRow> g_rows;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { g_rows.clear(); });

}  // namespace

int32_t HipShapePlug(void*) { return 0; }
int32_t HipHrchyPlug(void*) { return 0; }
int32_t HipAnimePlug(void*) { return 0; }
int32_t HipTim2Plug(void*) { return 0; }
int32_t HipReflectPlug(void*) { return 0; }
int32_t HipSkinPlug(void*) { return 0; }

int32_t RegisterHipPlugs(const HipPlugRow* rows, int32_t count) {
  // A pass of its own before anything is written, so a bad last row still leaves the list
  // untouched.
  for (int32_t i = 0; i < count; ++i)
    if (rows[i].entry == nullptr || rows[i].head[2] == 0) return 1;
  for (int32_t i = 0; i < count; ++i) {
    bool replaced = false;
    for (HipPlugRow& row : g_rows) {
      if (row.head[2] != rows[i].head[2]) continue;
      // Overwritten in place, so the row keeps its position in the order.
      row = rows[i];
      replaced = true;
    }
    if (!replaced) g_rows.push_back(rows[i]);
  }
  return 0;
}

std::vector<HipPlugRow> RegisteredHipPlugs() { return g_rows; }

}  // namespace dav
