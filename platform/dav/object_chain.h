// Object chains of the graphics framework's DMA service: DMA chains built once, kept in main
// memory and called from frame chains (a CALL tag; the object chain ends with RET), so that a
// drawable object costs one tag a frame.
//
// An object chain is built between BeginObjectChain and EndObjectChain, one at a time. Its VIF
// codes run on VIF1: the chain starts with STCYCL 1, 1, so every UNPACK V4-32 writes its
// quadwords one after the other. Data blocks are added by reference (REF tags: the DMA reads the
// caller's quadwords each time the chain runs) or as immediate quadwords copied into the chain.
// Between ObjectBeginBatch and ObjectEndBatch the VU1 addresses of data blocks are taken
// relative to the VIF's double buffer (TOPS), which flips at each MSCAL and MSCNT.
//
// Every call returns 0, or 1 when no chain is being built (or, for Begin, when one already is),
// for a bad argument, or when memory runs out. A failed call leaves the chain being built as it
// was; AbandonObjectChain drops it.
#pragma once

#include <cstdint>

namespace dav {

int BeginObjectChain();
void AbandonObjectChain();
bool ObjectChainOpen();

// VIF BASE and OFFSET (which also resets the double buffer to BASE).
int ObjectDoubleBuffer(uint32_t base, uint32_t offset);
// UNPACK V4-32 of `qwc` quadwords at the caller's quadword-aligned emulated memory (split in
// pieces of at most 256) to VU1 data address `vu1Addr`.
int ObjectVu1Ref(uint32_t vu1Addr, const void* qwords, uint32_t qwc);
// DIRECT of the caller's `qwc` quadwords (a GIF packet through PATH2).
int ObjectGifRef(const void* qwords, uint32_t qwc);
int ObjectBeginBatch();
int ObjectEndBatch();
// An immediate data block: opened at a VU1 address, filled one quadword at a time (at most 256),
// closed. Inside a batch the address is relative to the double buffer.
int ObjectOpenBlock(uint32_t vu1Addr);
int ObjectFillBlock(const void* qword);
int ObjectCloseBlock();
int ObjectMscal(uint32_t addr);
int ObjectMscnt();
int ObjectFlush();

// Ends the chain with RET, places it in main memory (64-byte aligned) and gives its emulated
// address as the handle.
int EndObjectChain(uint32_t* handle);
// Frees a chain made by EndObjectChain; 1 for an unknown handle.
int ReleaseObjectChain(uint32_t handle);
// Appends a call of the object chain to the open frame chain.
int AppendObjectChain(uint32_t handle);
// Object chains alive (for tests).
uint32_t ObjectChainCount();

}  // namespace dav
