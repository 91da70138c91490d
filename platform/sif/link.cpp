/*
 * Holds the boot generation and registers a hook that, at the start of a run, clears the link's
 * state and begins a new generation.
 */
#include "platform/sif/link.h"

#include "platform/disc/drive.h"
#include "platform/disc/iop_file.h"

namespace sif::link {

namespace {

int32_t g_generation = 1;

void RunStart() {
  ForgetCalls();
  DropTransfers();
  DropModules();
  DropServices();
  ResetBoot();
  iop::IoReset();
  ++g_generation;
}

}  // namespace

int32_t Generation() { return g_generation; }
void NextGeneration() { ++g_generation; }

void EnsureRunHooks() { disc::OnRunStart(RunStart); }

}  // namespace sif::link
