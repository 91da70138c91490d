// tunesrv's module state and the routines its two files share. The server thread (priority 40)
// and the stream thread (39) share the channel records; the transfer interrupt only marks its
// channel and signals the stream semaphore.
#pragma once

#include <cstdint>

namespace tunesrv {

constexpr uint32_t kWaveHeaderBytes = 44;

struct TuneChannel {
  uint32_t buffer = 0;  // I/O address, from the system allocator
  uint32_t size = 0;
  uint32_t t = 0;  // bytes in each half of the transfer area (the buffer's start)
  uint32_t f = 0;  // bytes in each half of the file area
  uint32_t file_area = 0;
  uint32_t status = 0;
  uint32_t loop_start = 0, loop_end = 0;
  uint32_t volume = 0;
  bool volume_later = false;
  bool stop = false;
  volatile bool marked = false;  // set by the transfer interrupt
  volatile bool serving = false;  // the stream thread is in its turn for the channel
  int end_count = 0;
  int fd = -1;
  uint32_t data_size = 0;
  uint32_t data_offset = kWaveHeaderBytes;
  uint32_t position = 0;  // data bytes read, from the data start
};

struct TuneState {
  TuneChannel ch[2];
  int32_t reply = -1;
  uint32_t receive = 0, reply_block = 0, header = 0;  // I/O addresses
  int thread = -1;
  int sema = -1;
  bool flag = false;  // set by TUNE_CMD_FLAG; nothing reads it
  int last_served = 1;
};
TuneState& Tune();

void _Tune_StreamThread(void*);
void _Tune_FillHalf(int channel, int half);
int _Tune_TransIntrHandler(int channel, void*);
// The core's block-transfer input volume: left from bits 16-31, right from bits 0-15.
void _Tune_SetInputVolume(int channel, uint32_t value);
// Stops the channel's block transfer and clears its running bits.
void _Tune_StopTransfer(int channel);

}  // namespace tunesrv
