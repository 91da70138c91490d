// Placeholder bodies until the kernel lands.
#include "platform/core/kernel.h"

#include <cstdlib>

namespace ee {

int CreateThread(const ThreadParam& /*param*/) { return -1; }
int StartThread(int /*id*/, void* /*arg*/) { return -1; }
[[noreturn]] void ExitThread() { std::abort(); }
[[noreturn]] void ExitDeleteThread() { std::abort(); }
int TerminateThread(int /*id*/) { return -1; }
int DeleteThread(int /*id*/) { return -1; }
int SleepThread() { return -1; }
int WakeupThread(int /*id*/) { return -1; }
int iWakeupThread(int /*id*/) { return -1; }
int CancelWakeupThread(int /*id*/) { return -1; }
int iCancelWakeupThread(int /*id*/) { return -1; }
int SuspendThread(int /*id*/) { return -1; }
int iSuspendThread(int /*id*/) { return -1; }
int ResumeThread(int /*id*/) { return -1; }
int iResumeThread(int /*id*/) { return -1; }
int RotateThreadReadyQueue(int /*priority*/) { return -1; }
int iRotateThreadReadyQueue(int /*priority*/) { return -1; }
int ChangeThreadPriority(int /*id*/, int /*priority*/) { return -1; }
int iChangeThreadPriority(int /*id*/, int /*priority*/) { return -1; }
int GetThreadId() { return -1; }
int ReferThreadStatus(int /*id*/, ThreadStatus* /*status*/) { return -1; }
int iReferThreadStatus(int /*id*/, ThreadStatus* /*status*/) { return -1; }
int CreateSema(const SemaParam& /*param*/) { return -1; }
int DeleteSema(int /*id*/) { return -1; }
int WaitSema(int /*id*/) { return -1; }
int PollSema(int /*id*/) { return -1; }
int iPollSema(int /*id*/) { return -1; }
int SignalSema(int /*id*/) { return -1; }
int iSignalSema(int /*id*/) { return -1; }
int ReferSemaStatus(int /*id*/, SemaStatus* /*status*/) { return -1; }
int iReferSemaStatus(int /*id*/, SemaStatus* /*status*/) { return -1; }
int AddIntcHandler(int /*cause*/, IntcHandler /*handler*/, void* /*arg*/) { return -1; }
int RemoveIntcHandler(int /*cause*/, int /*handler_id*/) { return -1; }
int EnableIntc(int /*cause*/) { return -1; }
int DisableIntc(int /*cause*/) { return -1; }
int iEnableIntc(int /*cause*/) { return -1; }
int iDisableIntc(int /*cause*/) { return -1; }
int AddDmacHandler(int /*channel*/, IntcHandler /*handler*/, void* /*arg*/) { return -1; }
int RemoveDmacHandler(int /*channel*/, int /*handler_id*/) { return -1; }
int EnableDmac(int /*channel*/) { return -1; }
int DisableDmac(int /*channel*/) { return -1; }
int iEnableDmac(int /*channel*/) { return -1; }
int iDisableDmac(int /*channel*/) { return -1; }
int DI() { return -1; }
int EI() { return -1; }
void RaiseIntc(int /*cause*/) {}
void RaiseDmac(int /*channel*/) {}
void FlushCache(int /*mode*/) {}
void iFlushCache(int /*mode*/) {}
[[noreturn]] void LoadExecPS2(const char* /*path*/, int /*argc*/, char** /*argv*/) { std::abort(); }

}  // namespace ee
