// Internal to the link: the pieces of state that the remote calls, SIF DMA, the module loader
// and the file service share across an I/O processor reset and the start of a run.
#pragma once

#include <cstdint>

namespace sif::link {

// The I/O processor's boot: bumped by every reset, so that bindings and transfers of an earlier
// boot are recognised as gone.
int32_t Generation();

// Forgets every server, queue and call of the current boot; calls in flight complete without a
// reply. Called by the reset before the I/O processor restarts.
void DropCalls();
// Forgets them as well, without a word to their callers: at the start of a run, whose memory and
// threads are new, the records of the calls a run before left in flight are gone (a record may
// have lived on a thread's stack).
void ForgetCalls();
// Drops the transfers in flight (they count as finished).
void DropTransfers();
// Forgets the loaded modules and the resident services.
void DropModules();
void DropServices();

// Starts the resident services of the I/O processor (the file service) when they do not run
// and no reset is in progress.
void EnsureServices();
// Waits (spinning) until a reset of the I/O processor has finished.
void WaitBoot();
bool Rebooting();
// A new boot of the I/O processor begins.
void NextGeneration();
// Forgets a reset in progress (the start of a run).
void ResetBoot();

// Registers the clean-up of the link's state at the start of every run.
void EnsureRunHooks();

}  // namespace sif::link
