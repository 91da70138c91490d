// Start-up of the QDX core library.
#pragma once

// Seeds the random generator with 0x5963, clears the file and memory-stream slots and creates
// their semaphores, resets the scratchpad budget and looks up its DMA channels, fills the sine
// table and announces the library on the debug console. Once, at system start-up.
void QdxCore_Init();
