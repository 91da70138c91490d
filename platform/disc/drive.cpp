/*
 * Keeps one mounted image, the head position and the injected faults in file-level state shared by
 * all callers. Lookups and sector reads check the faults before they reach the image. ReadSectors
 * neither waits nor moves the head, so a caller charges the time itself, by passing the result of
 * ReadTime to WaitFor. The start of a run resets the head and calls the registered hooks, but
 * leaves the mount and the faults alone.
 */
#include "platform/disc/drive.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/core/iop_kernel.h"
#include "platform/core/machine.h"

namespace disc {

namespace {

std::unique_ptr<Image> g_image;
std::set<std::string> g_hidden;
int g_failing_reads = 0;
bool g_tray_open = false;
bool g_init_fails = false;
uint32_t g_head = 0;  // the sector after the last one read

std::vector<void (*)()>& RunStartHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

void AtRunStart() {
  g_head = 0;
  for (auto fn : RunStartHooks()) fn();
}

}  // namespace

bool Mount(const std::string& root, std::string* error) {
  g_image = Image::Open(root, error);
  return g_image != nullptr;
}

void Mount(std::unique_ptr<Image> image) { g_image = std::move(image); }
void Unmount() { g_image.reset(); }
const Image* Current() { return g_image.get(); }

void HideFile(std::string_view disc_path) { g_hidden.insert(NormalizePath(disc_path)); }
void FailReads(int count) { g_failing_reads = count; }
void SetTrayOpen(bool open) { g_tray_open = open; }
void SetInitFails(bool fails) { g_init_fails = fails; }
void ClearFaults() {
  g_hidden.clear();
  g_failing_reads = 0;
  g_tray_open = false;
  g_init_fails = false;
}
bool TrayOpen() { return g_tray_open || !g_image; }
bool InitFails() { return g_init_fails; }

// The entry belongs to the mounted image, so the pointer dies with the next Mount or Unmount.
const Entry* Lookup(std::string_view disc_path) {
  if (TrayOpen()) return nullptr;
  const Entry* e = g_image->Find(disc_path);
  if (!e || g_hidden.count(e->path)) return nullptr;
  return e;
}

int ReadSectors(uint32_t lsn, uint32_t count, uint8_t* out) {
  if (TrayOpen()) return kErrNotReady;
  if (g_failing_reads != 0) {
    // Counts calls, not sectors; a negative count is never changed and so keeps failing.
    if (g_failing_reads > 0) --g_failing_reads;
    return kErrRead;
  }
  return g_image->ReadSectors(lsn, count, out) ? kErrNone : kErrRead;
}

platform::Ticks ReadTime(uint32_t lsn, uint32_t count) {
  uint32_t distance = lsn > g_head ? lsn - g_head : g_head - lsn;
  // With the head at 100, sector 163 is a near seek and 164 a full one.
  platform::Ticks seek = distance == 0 ? 0 : distance < 64 ? kNearSeekTime : kSeekTime;
  // A count of 0 still places the head, so a read that follows from the same sector has no seek.
  g_head = lsn + count;
  return seek + kSectorTime * platform::Ticks(count);
}

void WaitFor(platform::Ticks ticks) {
  if (!platform::Running() || ticks <= 0 || iop::QueryIntrContext()) return;
  if (iop::GetThreadId() > 0) {
    // Rounded up, so that a part of a microsecond still counts as a whole one.
    iop::DelayThread(uint32_t((ticks + platform::kTicksPerMicrosecond - 1) /
                              platform::kTicksPerMicrosecond));
    return;
  }
  platform::Ticks until = platform::Now() + ticks;
  platform::ScheduleAt(until, [] {}, "disc wait");
  while (platform::Now() < until) platform::Spin();
}

void OnRunStart(void (*fn)()) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    platform::AddResetHook(AtRunStart);
  }
  auto& hooks = RunStartHooks();
  if (std::find(hooks.begin(), hooks.end(), fn) == hooks.end()) hooks.push_back(fn);
}

}  // namespace disc
