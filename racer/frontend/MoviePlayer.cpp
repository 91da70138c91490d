/*
 * Plays the movie in one blocking call: allocate the buffers, start decoder, sound, threads,
 * source and interrupts, run the read loop, then take it all down. The main thread moves data from
 * the source into the read ring and through the demultiplexer, whose handlers fill the video ring
 * and the sound output. A second thread decodes from the video ring into picture slots, which the
 * display interrupts empty. Movie_State holds what they share, and the waiting loops mostly give
 * way with Yield so that the other thread can make progress.
 */
#include "racer/frontend/MoviePlayer.h"

#include <cstring>

#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/registers.h"
#include "platform/gs/graph.h"
#include "platform/ipu/mpeg.h"
#include "platform/ipu/pss_demux.h"
#include "racer/core/sound.h"
#include "racer/core/sound_bgm.h"
#include "racer/frontend/MovieDisplay.h"
#include "racer/frontend/SceneFlow.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_screen.h"

// The order must match MovieBufferId, since both index the same arrays. The read ring's 12 extra
// bytes are its three control words.
const int32_t Movie_BufferSizes[kMovieBuffers] = {
    2 * kMoviePictureBytes, 2 * kMoviePacketBytes, kMovieTagBytes, int32_t(kMovieWorkBytes),
    2048, kMovieReadRingBytes + 12, kMovieAudioRingBytes, kMovieRingBytes, 16384,
    kMovieStampCount * int32_t(sizeof(MovieTimeStamp))};

MoviePlayerState Movie_State;

namespace {

mpeg::PssDemux g_demux;

// Threads of equal priority do not preempt each other, so a loop that waits for another movie
// thread has to call this or it would wait for ever.
void Yield() { ee::RotateThreadReadyQueue(kMovieThreadPriority); }

bool BuffersPresent() {
  for (uint8_t* b : Movie_State.buffer)
    if (!b) return false;
  return true;
}

// A negative id means the thread was not created; TearDown tests for that before ending it.
int StartThread(void (*entry)(void*), uint8_t* stack, int32_t size, const char* name, void* arg) {
  ee::ThreadParam p;
  p.entry = entry;
  p.stack = ee::AddrOf(stack);
  p.stack_size = size;
  p.gp = 0;
  p.initial_priority = kMovieThreadPriority;
  p.name = name;
  const int id = ee::CreateThread(p);
  if (id >= 0) ee::StartThread(id, arg);
  return id;
}

// Without a complete sound header the output is still in state 0, and the pictures then play
// alone.
void StartPlayback(MovieAudio* audio) {
  Movie_StartDisplay();
  if (audio->state != kAudioWaitHeader) Movie_AudioStart(audio);
}

// Once the movie is over the master volumes go back to the value the sound client believes.
void RestoreMasterVolume() {
  Movie_SetVolume(kBgmMaxVolume);
  for (int core = 0; core < 2; ++core) {
    SoundClient.master_left[core] = kBgmMaxVolume;
    SoundClient.master_right[core] = kBgmMaxVolume;
  }
}

// The threads end before the decoder is deleted, because the decode thread works on its ring and
// semaphore. Movie_StopDisplay must have run already: with started at 0 the blank handler returns
// before it touches the released picture ring.
void TearDown() {
  MoviePlayerState& s = Movie_State;
  Movie_PictureRingRelease();
  for (int32_t* id : {&s.decode_thread, &s.idle_thread}) {
    if (*id >= 0) {
      ee::TerminateThread(*id);
      ee::DeleteThread(*id);
    }
    *id = -1;
  }
  ee::DisableIntc(ee::kIntcVBlankStart);
  ee::DisableDmac(dma::kGif);
  if (s.vblank_handler > 0) ee::RemoveIntcHandler(ee::kIntcVBlankStart, s.vblank_handler);
  if (s.gif_handler > 0) ee::RemoveDmacHandler(dma::kGif, s.gif_handler);
  s.vblank_handler = s.gif_handler = 0;
  Movie_DeleteDecoder(&s.decoder);
  Movie_AudioClose(&s.audio);
  Movie_CloseSource(&s.source);
  RestoreMasterVolume();
}

}  // namespace

void Movie_TaskUpdate() {
  // Read before the movie changes the master volumes; it becomes the movie's own volume.
  const int volume = Sound_GetBgmVolume();
  gs::SyncV(0);
  Movie_SetScreen();
  Movie_AllocBuffers();
  Movie_Play(kMoviePath, volume);
  Movie_FreeBuffers();
  const uint8_t black[4] = {0, 0, 0, 0x80};
  // The flip happens even when a frame could not be begun, so the loop takes four flips either
  // way.
  for (int i = 0; i < 4; ++i) {
    if (RhmFrame_Begin() == 0) {
      RhmScreen_Clear(black, 0xFFFFFF, 3);
      RhmFrame_End();
    }
    RhmFrame_Flip(1);
  }
  SceneFlow_AfterMovie();
}

void Movie_AllocBuffers() {
  for (int32_t i = 0; i < kMovieBuffers; ++i) {
    // The 64 spare bytes leave room for rounding up: a block at 0x1010 is used from 0x1040. The
    // raw pointer is kept because that is the one Free needs.
    Movie_State.raw[i] = ee::Malloc(uint32_t(Movie_BufferSizes[i]) + 64);
    const uint32_t addr = Movie_State.raw[i] ? ee::AddrOf(Movie_State.raw[i]) : 0;
    Movie_State.buffer[i] = addr ? ee::HostPtr<uint8_t>((addr + 63) & ~63u) : nullptr;
  }
}

void Movie_FreeBuffers() {
  for (int32_t i = kMovieBuffers - 1; i >= 0; --i) {
    if (Movie_State.raw[i]) ee::Free(Movie_State.raw[i]);
    Movie_State.raw[i] = nullptr;
    Movie_State.buffer[i] = nullptr;
  }
}

void Movie_Play(const char* path, int volume) {
  // With a buffer missing nothing has been started, so TearDown is left out too; the caller still
  // frees the buffers that were obtained.
  if (!BuffersPresent()) return;
  Movie_Start(path);
  Movie_SetVolume(volume);
  Movie_Run(&Movie_State.decoder, &Movie_State.read_ring, &Movie_State.source);
  TearDown();
}

int Movie_Start(const char* path) {
  MoviePlayerState& s = Movie_State;
  uint8_t** b = s.buffer;
  dma::WriteRegister(dma::kDCtrl, dma::ReadRegister(dma::kDCtrl) | dma::kCtrlDmae | dma::kCtrlRele);
  // Writing a 1 to a status bit clears it, so an old GIF completion does not fire as soon as the
  // handler is enabled.
  dma::WriteRegister(dma::kDStat, 1u << dma::kGif);
  Movie_ReadRingReset(&s.read_ring, b[kBufReadRing], kMovieReadRingBytes);
  mpeg::Init();
  Movie_CreateDecoder(&s.decoder, b[kBufWork], kMovieWorkBytes, b[kBufVideoRing],
                      reinterpret_cast<uint32_t*>(b[kBufTags]), kMovieRingBlocks,
                      reinterpret_cast<MovieTimeStamp*>(b[kBufStamps]), kMovieStampCount);
  Movie_AudioSetup(&s.audio, b[kBufAudioRing], kMovieAudioRingBytes, kMovieIopBytes);
  g_demux.ClearHandlers();
  g_demux.AddHandler(mpeg::kStreamVideo, 0, Movie_VideoHandler, &s.decoder);
  g_demux.AddHandler(mpeg::kStreamPcm, 0, Movie_AudioHandler, &s.audio);
  Movie_PictureRingSetup(b[kBufPictures], b[kBufPackets], kMovieSlots);
  s.idle_thread = StartThread(Movie_IdleThread, b[kBufIdleStack], 2048, "movie idle", nullptr);
  s.decode_thread =
      StartThread(Movie_DecodeThread, b[kBufDecodeStack], 16384, "movie decode", &s.decoder);
  // Repeats until the source is open, since Movie_Run takes the file size from it. A failed disc
  // attempt makes the next one initialise the disc library again.
  while (!Movie_OpenSource(&s.source, path)) {
  }
  s.vblank_handler = ee::AddIntcHandler(ee::kIntcVBlankStart, Movie_VblankHandler, nullptr);
  s.gif_handler = ee::AddDmacHandler(dma::kGif, Movie_GifHandler, nullptr);
  ee::EnableIntc(ee::kIntcVBlankStart);
  ee::EnableDmac(dma::kGif);
  return 1;
}

void Movie_Run(MovieDecoder* d, MovieReadRing* ring, MovieSource* source) {
  MovieAudio* audio = &Movie_State.audio;
  // to_read counts bytes still to come from the source, to_demux those not yet through the
  // demultiplexer; the difference is what the ring holds.
  int32_t to_read = Movie_SourceSize(source), to_demux = to_read;
  bool started = false;
  while (to_demux >= 5 && d->state != kMovieDecodeDone) {
    // A read writes 65536 bytes in one run without wrapping. The ring is five such blocks long, so
    // full reads keep the write position on a block boundary.
    if (to_read > 0 && Movie_ReadRingFree(ring) >= kMovieReadBytes) {
      int32_t n = Movie_ReadSource(source, ring->data + ring->write);
      // For a 100000-byte file, 34464 bytes remain after the first block; the disc delivers 17
      // sectors, 34816 bytes, and this cuts them back to 34464.
      if (n > to_read) n = to_read;  // the sectors after the file's end are not the movie's
      Movie_ReadRingCommit(ring, n);
      to_read -= n;
      if (n <= 0) {  // a read that failed again: the data ends with what the ring holds
        to_read = 0;
        to_demux = ring->count;
      }
    }
    Yield();
    int32_t consumed = 0;
    if (ring->count > 0) {
      consumed = int32_t(g_demux.Run(ring->data + Movie_ReadRingReadPos(ring), uint32_t(ring->count),
                                     ring->data, uint32_t(ring->size), to_read == 0));
      // Bytes the demultiplexer did not take, for instance because the video ring was full, stay
      // here and are offered again on the next pass.
      Movie_ReadRingRemove(ring, consumed);
      to_demux -= consumed;
    }
    Movie_AudioSend(audio);
    if (!started && Movie_Pictures.filled == Movie_Pictures.slots) {
      // Nothing more can move before playback when the demultiplexer is stuck behind full rings.
      const bool stuck = consumed == 0 && (to_read == 0 || Movie_ReadRingFree(ring) < kMovieReadBytes);
      if (Movie_AudioReady(audio) || stuck) {
        StartPlayback(audio);
        started = true;
      }
    }
  }
  // A movie too short to fill the sound buffer starts playing at its end.
  if (!started) StartPlayback(audio);
  while (!Movie_WriteEndCode(d)) Yield();
  // Yield lets the decode thread drain the ring. Its done state is tested as well, because the
  // thread may have finished already.
  while (!((Movie_RingEmpty(&d->ring) && mpeg::IsEnd(&d->mpeg)) || d->state == kMovieDecodeDone)) {
    Yield();
  }
  Movie_StopDisplay();
  Movie_AudioStop(audio);
}

// Stays ready at the movie priority so that Yield has a thread to switch to; TearDown ends it.
void Movie_IdleThread(void*) {
  for (;;) Yield();
}

void Movie_DecodeThread(void* arg) {
  MovieDecoder* d = static_cast<MovieDecoder*>(arg);
  Movie_ResetRing(d);
  Movie_Pictures.write_index = Movie_Pictures.filled = 0;
  for (;;) {
    int32_t slot;
    while ((slot = Movie_FreeSlot()) < 0) Yield();
    const int result = mpeg::GetPicture(&d->mpeg, Movie_SlotPicture(slot), kMovieMacroblocks);
    if (result < 0) Movie_Report("sceMpegGetPicture() decode error");
    // Without a picture the write index has not moved, so the next pass decodes into the same
    // slot.
    if (result > 0) {
      // The packets depend on the picture size, known only once the first picture is decoded. They
      // must exist before Movie_MarkReady, as the blank handler sends whatever a ready slot's
      // packet area holds.
      if (d->mpeg.frame_count == 0) {
        for (int32_t s = 0; s < Movie_Pictures.slots; ++s) {
          Movie_BuildPackets(s, d->mpeg.width, d->mpeg.height);
        }
      }
      Movie_MarkReady(slot);
      Yield();
    }
    if (mpeg::IsEnd(&d->mpeg)) {
      mpeg::Reset(&d->mpeg);
      break;
    }
  }
  while (Movie_Pictures.filled > 0) platform::Spin();
  // Set only after the filled count has dropped to 0, so both fields of the last picture have been
  // sent before Movie_Run can act on this state.
  d->state = kMovieDecodeDone;
}
