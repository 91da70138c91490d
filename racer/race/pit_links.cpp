/*
 * Fills the race's link tables with small adapters, so the race can hold the pit and companion
 * records as untyped pointers while the Pit_ functions work on the real types. An adapter casts
 * its pointers back and forwards the call, or reads or writes one field of the record directly.
 * WirePitLinks has to run before the race calls through these slots.
 */
#include "racer/race/pit_links.h"

#include "racer/race/car_model.h"
#include "racer/race/pit.h"
#include "racer/race/race_draw.h"
#include "racer/race/race_state.h"

namespace {

// The race holds the pit records as words of its own.
PitRecord* PitOf(void* pit) { return static_cast<PitRecord*>(pit); }
PitCompanion* CompanionOf(void* companion) { return static_cast<PitCompanion*>(companion); }

void CreatePit(void** pit, void** companion, int32_t withCompanion, CarModelEntry* entry,
               const float* offset, const float* factor) {
  // Pit_Create writes through pointers to typed pointers, and a void** does not convert to those,
  // so typed locals take the results and are copied out.
  PitRecord* p = nullptr;
  PitCompanion* c = nullptr;
  Pit_Create(&p, &c, withCompanion, entry->model, entry->wheels, offset, factor);
  *pit = p;
  *companion = c;
}

}  // namespace

void WirePitLinks() {
  RaceLinks.pit_create = CreatePit;
  RaceLinks.pit_free = [](void* pit, void* companion) { Pit_Destroy(PitOf(pit), CompanionOf(companion)); };
  RaceLinks.pit_reset = [](void* pit, void* companion) {
    // The companion can be null here while the pit is not.
    if (pit != nullptr) Pit_Reset(PitOf(pit), CompanionOf(companion));
  };
  RaceLinks.pit_set_state = [](void* pit, int32_t state) { Pit_SetState(PitOf(pit), state); };
  RaceLinks.pit_set_crew_motion = [](void* pit, int32_t stage, int32_t frame) {
    Pit_SetCrewMotion(PitOf(pit), stage, frame);
  };
  // Reads the record directly, so the caller must rule out a null pit.
  RaceLinks.pit_crew_motion = [](void* pit) { return PitOf(pit)->crewMotion; };
  RaceLinks.pit_jack_up = [](void* pit) { return int32_t(PitOf(pit)->jackUp); };
  RaceLinks.pit_crew_flags = [](void* pit) { return Pit_CrewFlags(PitOf(pit)); };
  RaceLinks.pit_set_base = [](void* pit, const Vec4& at) { PitOf(pit)->basePosition = at; };
  RaceLinks.pit_set_companion_base = [](void* companion, const Vec4& at) {
    CompanionOf(companion)->basePosition = at;
  };
  RaceLinks.pit_update = [](void* pit) { Pit_Update(PitOf(pit)); };
  RaceLinks.pit_animate = [](void* companion) { Pit_Animate(CompanionOf(companion)); };
  RaceDrawLinks.pit_state = [](void* pit) { return PitOf(pit)->state; };
  RaceDrawLinks.pit_draw_crew = [](void* pit) { Pit_DrawCrew(PitOf(pit)); };
  RaceDrawLinks.pit_draw_companion = [](void* companion) { Pit_DrawCompanion(CompanionOf(companion)); };
}
