// The loader thread: stage, title, gallery and card-screen loads run as a "body" on a second
// thread so that the main thread keeps drawing while the disc is read.
//
// Protocol. The starter sets LoaderBusy := 1 and starts the body on the one global thread block
// (StartLoaderThread). The body loads with LoadPack and LoadWholeFile, which sleep after each
// full 32 KB chunk while LoaderBusy is set; the frame end wakes the thread once a frame while
// LoaderBusy is 1 (WakeLoaderThread). The body ends with FinishLoaderBody: when LoaderBusy is 1
// it clears it and deletes its own thread; when the body was called directly (LoaderBusy 0) it
// simply returns. The two threads never run at once: the loader thread runs only while the main
// thread waits for the vertical blank inside the frame end.
#pragma once

#include <cstdint>

// 1 from the start of a loader-thread body until its end. While it is 1 the pads are not latched
// for the game, the frame end wakes the loader thread, and the file loaders sleep after each full
// chunk they read.
extern int32_t LoaderBusy;

constexpr uint32_t kLoaderStackSize = 4096;
constexpr int kLoaderPriority = 20;

// The loader thread block: the thread's stack followed by its id. Lives in emulated memory (the
// stack is handed to the kernel by address).
struct LoaderThreadBlock {
  uint8_t stack[kLoaderStackSize];
  int32_t threadId;
};
static_assert(sizeof(LoaderThreadBlock) == kLoaderStackSize + 4);

// A loader-thread body: the thread's entry, started with argument 0 (null).
using LoaderBody = void (*)(void* arg);

// The one block every load reuses (placed in the static region on first use).
LoaderThreadBlock* LoaderThread();

// Clears the whole block (stack and id). Once at start-up.
void ResetLoaderThread();

// Creates a thread with entry `body`, the block's stack, priority 20, stores its id after the
// stack and starts it with argument 0. Returns the id, or the negative result of the creation
// without starting anything. The caller sets LoaderBusy := 1 before the call.
int StartLoaderThread(LoaderBody body, LoaderThreadBlock* block);

// What every starter does: LoaderBusy := 1, StartLoaderThread on the global block, and when the
// thread cannot be created, prints "!!!\tError Thread\t!!!", clears LoaderBusy and runs the body
// inline on the calling thread (its loaders then do not sleep and FinishLoaderBody returns).
// Returns StartLoaderThread's result.
int RunLoaderBody(LoaderBody body);

// The end of every body: when LoaderBusy is 1, LoaderBusy := 0 and the calling thread exits and
// is deleted (does not return); otherwise returns.
void FinishLoaderBody();

// The frame end's wake: when LoaderBusy is exactly 1, wakes the thread whose id the global block
// holds.
void WakeLoaderThread();
