// Start-up of RHM: its own managers with the banner on the debug console (RhmLib_Init), and the
// framework it runs on with the render state's initial values (RhmSys_Init).
#pragma once

#include <cstdint>

constexpr uint32_t kRhmHeapBytes = 0x400000;
constexpr uint32_t kRhmChainBytes = 0x387000;
constexpr uint32_t kRhmGsWords = 0x100000;

// Starts the texture loader manager and the surface manager. 0; 1 when one failed.
int32_t RhmLib_Init();
// Starts the framework's heap, DMA service and GS memory manager, resets the graphics paths and
// sets the render state up. 0; 12 when already initialised; 1 when a framework start failed.
int32_t RhmSys_Init();
