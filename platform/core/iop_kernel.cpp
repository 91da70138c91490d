// Placeholder bodies until the kernel lands.
#include "platform/core/iop_kernel.h"

#include <cstdlib>

namespace iop {

int CreateThread(const ThreadParam& /*param*/) { return -1; }
int StartThread(int /*id*/, void* /*arg*/) { return -1; }
[[noreturn]] void ExitThread() { std::abort(); }
[[noreturn]] void ExitDeleteThread() { std::abort(); }
int DeleteThread(int /*id*/) { return -1; }
int TerminateThread(int /*id*/) { return -1; }
int SleepThread() { return -1; }
int WakeupThread(int /*id*/) { return -1; }
int iWakeupThread(int /*id*/) { return -1; }
int CancelWakeupThread(int /*id*/) { return -1; }
int DelayThread(uint32_t /*usec*/) { return -1; }
int GetThreadId() { return -1; }
int ChangeThreadPriority(int /*id*/, int /*priority*/) { return -1; }
int iChangeThreadPriority(int /*id*/, int /*priority*/) { return -1; }
int RotateThreadReadyQueue(int /*priority*/) { return -1; }
int iRotateThreadReadyQueue(int /*priority*/) { return -1; }
int ReferThreadStatus(int /*id*/, ThreadInfo* /*info*/) { return -1; }
int iReferThreadStatus(int /*id*/, ThreadInfo* /*info*/) { return -1; }
int CreateSema(const SemaParam& /*param*/) { return -1; }
int DeleteSema(int /*id*/) { return -1; }
int WaitSema(int /*id*/) { return -1; }
int PollSema(int /*id*/) { return -1; }
int SignalSema(int /*id*/) { return -1; }
int iSignalSema(int /*id*/) { return -1; }
int ReferSemaStatus(int /*id*/, SemaInfo* /*info*/) { return -1; }
int CpuSuspendIntr(int* /*state*/) { return -1; }
int CpuResumeIntr(int /*state*/) { return -1; }
bool QueryIntrContext() { return false; }
int AllocHardTimer(int /*source*/, int /*size*/, int /*prescale*/) { return -1; }
int FreeHardTimer(int /*id*/) { return -1; }
int SetTimerHandler(int /*id*/, uint32_t /*compare*/, TimerHandler /*handler*/, void* /*common*/) { return -1; }
int StartHardTimer(int /*id*/) { return -1; }
int StopHardTimer(int /*id*/) { return -1; }
uint32_t GetTimerCounter(int /*id*/) { return 0; }
uint32_t USecToSysClock(uint32_t /*usec*/) { return 0; }
int RegisterVblankHandler(int /*edge*/, int /*priority*/, VblankHandler /*handler*/, void* /*arg*/) { return -1; }
int ReleaseVblankHandler(int /*edge*/, VblankHandler /*handler*/) { return -1; }
int WaitVblankStart() { return -1; }
int WaitVblankEnd() { return -1; }
void ResetProcessor() {}

}  // namespace iop
