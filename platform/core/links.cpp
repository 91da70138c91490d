/*
 * Halts on the first unfilled slot in list order, so a gap in the wiring shows before anything
 * calls through a null field.
 */
#include "platform/core/links.h"

namespace platform {

const char* FirstEmptyLink(const std::vector<LinkSlot>& slots) {
  for (const LinkSlot& slot : slots) {
    if (!slot.filled) return slot.name;
  }
  return nullptr;
}

void CheckLinks(const char* table, const std::vector<LinkSlot>& slots) {
  if (const char* empty = FirstEmptyLink(slots)) Halt("wiring: %s.%s is empty", table, empty);
}

void HaltNotBuilt(const char* slot) { Halt("%s: not built yet", slot); }

}  // namespace platform
