/*
 * Runs I/O processor modules as host functions, serves the I/O heap calls and models the
 * processor's reset. sceSifLoadModule finds the file on the disc, looks up its name in the
 * registry and runs the entry on a new I/O thread. A reset drops the loaded modules but not the
 * registry, so a program registers its modules once. The boot ends when WaitBoot or sceSifSyncIop
 * notices that g_boot_done has passed, and the resident services start again at that point.
 */
#include "platform/sif/modules.h"

#include <cctype>
#include <cstring>
#include <map>
#include <memory>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/core/machine.h"
#include "platform/disc/drive.h"
#include "platform/disc/iop_file.h"
#include "platform/sif/link.h"

namespace {

// Registry key: the base name in upper case, so that a registration and a disc path meet whatever
// their directory or case. "lgdev.irx" is stored as "LGDEV.IRX".
std::string Key(const std::string& file_name) {
  std::string k = disc::BaseName(disc::NormalizePath(file_name));
  for (char& c : k) c = char(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

// The platform's modules that have no behaviour of their own here (the libraries the programs
// call do the work on the main CPU's side), as stand-ins that start and stay resident. Modules
// with behaviour (the sound and card modules, the sound servers) have none: until the program
// registers them, their load fails with kLoadNoModule.
int StandIn(int /*argc*/, char** /*argv*/) { return 0; }
const char* const kStandIns[] = {
    "SIO2MAN.IRX", "SIO2D.IRX", "PADMAN.IRX", "USBD.IRX", "CDVDSTM.IRX", "lgdev.irx",
};

// Built on first use, so a module can be registered from a static initialiser in another source
// file, whatever order those run in.
std::map<std::string, sif::ModuleEntry>& Registry() {
  static std::map<std::string, sif::ModuleEntry> registry = [] {
    std::map<std::string, sif::ModuleEntry> r;
    for (const char* name : kStandIns) r[Key(name)] = StandIn;
    return r;
  }();
  return registry;
}

// argv points into the strings of args, so args must not change once argv is filled. Records are
// held by pointer and keep their address when g_loaded grows, which a resident module that kept
// its argv relies on.
struct Loaded {
  std::string name;
  int id = 0;
  std::vector<std::string> args;
  std::vector<char*> argv;
};
std::vector<std::unique_ptr<Loaded>> g_loaded;
int g_next_id = 1;
bool g_rebooting = false;
platform::Ticks g_boot_done = 0;
int g_reboots = 0;

// Lives on the loader's stack while the module's thread uses it, so the loader may not return
// before done is set or a reset has removed the thread.
struct StartJob {
  sif::ModuleEntry entry = nullptr;
  Loaded* module = nullptr;
  int result = 0;
  bool done = false;
};

void StartModule(void* arg) {
  auto* job = static_cast<StartJob*>(arg);
  // argv ends with a null pointer that argc leaves out: a path and two arguments make four entries
  // and an argc of 3.
  job->result = job->entry(int(job->module->argv.size()) - 1, job->module->argv.data());
  job->done = true;
  iop::ExitDeleteThread();
}

// The part of a path after the disc device, or null for another device.
const char* DiscPart(const char* path) {
  const char* colon = std::strchr(path, ':');
  if (!colon) return path;
  std::string dev(path, colon);
  for (char& c : dev) c = char(std::tolower(static_cast<unsigned char>(c)));
  return dev == "cdrom0" || dev == "cdrom" ? colon + 1 : nullptr;
}

}  // namespace

namespace sif {

void RegisterModule(const std::string& file_name, ModuleEntry entry) {
  Registry()[Key(file_name)] = entry;
}

std::vector<std::string> LoadedModules() {
  std::vector<std::string> names;
  for (const auto& m : g_loaded) names.push_back(m->name);
  return names;
}

int RebootCount() { return g_reboots; }

namespace link {

void DropModules() { g_loaded.clear(); }

bool Rebooting() { return g_rebooting; }

void ResetBoot() {
  g_rebooting = false;
  g_boot_done = 0;
  g_reboots = 0;
}

void WaitBoot() {
  while (g_rebooting) {
    if (platform::Now() >= g_boot_done) {
      // Cleared first, because EnsureServices does nothing while a reset is in progress.
      g_rebooting = false;
      EnsureServices();
      return;
    }
    platform::Spin();
  }
}

}  // namespace link
}  // namespace sif

// ---- I/O heap --------------------------------------------------------------------------------

int sceSifInitIopHeap() {
  sif::link::EnsureRunHooks();
  return 0;
}

uint32_t sceSifAllocIopHeap(uint32_t size) {
  sif::link::WaitBoot();
  return iop::AllocSysMemory(iop::kAllocLow, size);
}

int sceSifFreeIopHeap(uint32_t addr) { return iop::FreeSysMemory(addr) == 0 ? 0 : -1; }

int sceSifLoadIopHeap(const char* path, uint32_t addr) {
  sif::link::EnsureRunHooks();
  sif::link::WaitBoot();
  int fd = iop::IoOpen(path, iop::kIoRdOnly);
  if (fd < 0) return fd;
  // The size comes from seeking to the end and back. A file larger than its block is refused
  // before a byte is written, and an empty file succeeds without a read.
  int size = iop::IoLseek(fd, 0, iop::kIoSeekEnd);
  iop::IoLseek(fd, 0, iop::kIoSeekSet);
  uint32_t block = iop::QueryBlockSize(addr);
  if (size < 0 || (block != 0 && uint32_t(size) > block)) {
    iop::IoClose(fd);
    return iop::kIoInvalid;
  }
  int got = size == 0 ? 0 : iop::IoRead(fd, iop::Translate(addr, uint32_t(size)), size);
  iop::IoClose(fd);
  if (got != size) return got < 0 ? got : iop::kIoError;
  return 0;
}

uint32_t sceSifQueryTotalFreeMemSize() {
  sif::link::WaitBoot();
  return iop::QueryTotalFreeMemSize();
}

uint32_t sceSifQueryMaxFreeMemSize() {
  sif::link::WaitBoot();
  return iop::QueryMaxFreeMemSize();
}

// ---- Modules -------------------------------------------------------------------------------

int sceSifLoadModule(const char* path, int arglen, const char* args) {
  sif::link::EnsureRunHooks();
  sif::link::WaitBoot();
  if (!path || arglen < 0 || (arglen > 0 && !args)) return kLoadBadArgs;
  const char* rest = DiscPart(path);
  const disc::Entry* file = rest ? disc::Lookup(rest) : nullptr;
  if (!file) {
    platform::NoteRetry("module load", path);
    return kLoadNoFile;
  }
  auto reg = Registry().find(Key(file->path));
  if (reg == Registry().end()) {
    platform::Printf("sceSifLoadModule: no module for %s\n", path);
    platform::NoteRetry("module load", path);
    return kLoadNoModule;
  }
  // Reading the module's file.
  disc::WaitFor(disc::ReadTime(file->lsn, (file->size + disc::kSectorSize - 1) / disc::kSectorSize));
  auto module = std::make_unique<Loaded>();
  module->name = disc::BaseName(file->path);
  module->args.push_back(path);
  // args packs zero-terminated strings one after another. Five bytes holding "a" and "bc" with
  // their zeros take i through 0, 2 and 5 and give two arguments. strnlen keeps a last string
  // without a terminator inside arglen.
  for (int i = 0; i < arglen;) {
    size_t n = strnlen(args + i, size_t(arglen - i));
    module->args.emplace_back(args + i, n);
    i += int(n) + 1;
  }
  // Done after args is complete, since adding to args can move its strings and leave these
  // pointers dangling.
  for (auto& a : module->args) module->argv.push_back(a.data());
  module->argv.push_back(nullptr);
  StartJob job;
  job.entry = reg->second;
  job.module = module.get();
  iop::ThreadParam param;
  param.thread = StartModule;
  param.priority = 8;
  param.stacksize = 0x1000;
  int thread = iop::CreateThread(param);
  if (thread < 0) return thread;
  // Taken before the thread starts. If a reset removes the thread while the entry runs, done stays
  // false and the changed generation is what ends the wait.
  int32_t generation = sif::link::Generation();
  iop::StartThread(thread, &job);
  while (!job.done && generation == sif::link::Generation()) platform::Spin();
  if (!job.done) return kLoadNoModule;
  platform::NoteSuccess("module load", path);
  module->id = g_next_id++;
  int id = module->id;
  // An entry that returns 1 does not stay resident: its record is freed on return, but the caller
  // still gets an id. Any other result keeps the module loaded.
  if (job.result != 1) g_loaded.push_back(std::move(module));
  return id;
}

int sceSifLoadFileReset() { return 0; }

// ---- Reset ---------------------------------------------------------------------------------

int sceSifRebootIop(const char* image_path) {
  sif::link::EnsureRunHooks();
  if (!image_path) return 0;
  const char* rest = DiscPart(image_path);
  if (!rest || !disc::Lookup(rest)) {
    platform::NoteRetry("IOP reset", image_path);
    return 0;
  }
  platform::NoteSuccess("IOP reset", image_path);
  iop::ResetProcessor();
  iop::ResetMemory();
  iop::IoReset();
  sif::link::DropCalls();
  sif::link::DropTransfers();
  sif::link::DropModules();
  sif::link::DropServices();
  // From here on, bindings and waits that remember the old generation see that their boot is gone.
  sif::link::NextGeneration();
  ++g_reboots;
  g_rebooting = true;
  g_boot_done = platform::Now() + sif::kRebootTime;
  // The event itself does nothing; the end of the boot is acted on by whoever polls after this
  // time.
  platform::ScheduleAt(g_boot_done, [] {}, "IOP reset");
  return 1;
}

// Made for polling: it gives 0 while the boot lasts and 1 once it is over or when no reset is in
// progress. The single Spin lets time pass in a loop that does nothing but call this.
int sceSifSyncIop() {
  if (!g_rebooting) return 1;
  if (platform::Now() < g_boot_done) platform::Spin();
  if (platform::Now() < g_boot_done) return 0;
  g_rebooting = false;
  sif::link::EnsureServices();
  return 1;
}
