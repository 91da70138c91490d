/*
 * Runs the window, sound output and controllers on one SDL thread and exchanges frames with the
 * machine's thread. Open starts Loop and waits until it has tried each device; one that fails
 * leaves a note and the rest go on. Trade and ReadWindow raise a flag, wake the loop and sleep
 * until `serial` moves. Loop answers a trade with the players' input first and draws afterwards,
 * so the machine need not wait for the drawing. Close stops and joins the thread, which frees the
 * SDL objects itself.
 */
#include "host/window/frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace window {

// The state both threads see, under `mutex`, and what only the SDL thread touches.
struct Frontend::Impl {
  FrontendSettings settings;
  std::mutex mutex;
  std::condition_variable wake, done;
  bool started = false, stop = false;
  std::vector<std::string> notes;
  // A frame trade: the picture in, the players' input out.
  bool trade = false;
  gs::Image picture;
  int64_t field = 0;
  uint8_t motors[2][6] = {};
  HostInput input;
  // A read-back.
  bool read = false, read_ok = false;
  gs::Image window_image;
  Rect window_picture;
  uint64_t serial = 0;  // requests answered

  // The SDL thread's own: the picture it shows and its field.
  gs::Image shown;
  int64_t shown_field = 0;
  uint8_t shown_motors[2][6] = {};
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_w = 0, texture_h = 0;
  // `integer` is handed to PlacePicture and flipped by F10; `sized` is set once the first picture
  // has sized the window.
  bool integer = true, sized = false;
  SDL_AudioDeviceID audio = 0;
  bool audio_running = false;
  SDL_GameController* pads[2] = {nullptr, nullptr};
  SDL_Joystick* wheel = nullptr;
  // `held` is what is down now, `tapped` what went down since the last trade, so a key pressed and
  // let go between two trades still reaches the machine.
  std::vector<int32_t> held, tapped;
  HostInput pending;  // plug/analog presses and close since the last trade
  // The strengths last sent to each port, small motor then large, so that Rumble can skip a
  // repeat.
  uint16_t rumble[2][2] = {};
};

namespace {

struct ButtonMap {
  SDL_GameControllerButton button;
  uint16_t bit;
};
// L2 and R2 are not here: SDL reports them as trigger axes, and InputFor turns those into presses.
constexpr ButtonMap kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, pad::kCross},          {SDL_CONTROLLER_BUTTON_B, pad::kCircle},
    {SDL_CONTROLLER_BUTTON_X, pad::kSquare},         {SDL_CONTROLLER_BUTTON_Y, pad::kTriangle},
    {SDL_CONTROLLER_BUTTON_BACK, pad::kSelect},      {SDL_CONTROLLER_BUTTON_START, pad::kStart},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, pad::kL3},     {SDL_CONTROLLER_BUTTON_RIGHTSTICK, pad::kR3},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, pad::kL1},  {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, pad::kR1},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, pad::kUp},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, pad::kDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, pad::kLeft},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, pad::kRight},
};

ControllerState ReadController(SDL_GameController* c) {
  ControllerState s;
  if (!c) return s;
  s.present = true;
  for (const auto& b : kPadButtons)
    if (SDL_GameControllerGetButton(c, b.button)) s.buttons |= b.bit;
  s.lx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
  s.ly = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
  s.rx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
  s.ry = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY);
  s.left_trigger = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  s.right_trigger = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  return s;
}

// A pedal from released (-32768) to pressed (32767) as 0..255.
int Pedal(SDL_Joystick* j, int axis) {
  // SDL reads 0 for an axis the device lacks, which would come out as 128, a pedal half pressed; a
  // missing pedal must count as released.
  if (SDL_JoystickNumAxes(j) <= axis) return 0;
  return (int(SDL_JoystickGetAxis(j, axis)) + 32768) >> 8;
}

// Wheels: axis 0 the steering, 1 the accelerator, 2 the brake; buttons 0 and 1 the paddles.
WheelState ReadWheel(SDL_Joystick* j) {
  WheelState w;
  if (!j) return w;
  w.present = true;
  // A device without a steering axis counts as centred.
  w.steering = SDL_JoystickNumAxes(j) > 0 ? (int(SDL_JoystickGetAxis(j, 0)) + 32768) >> 8 : 128;
  w.accelerator = Pedal(j, 1);
  w.brake = Pedal(j, 2);
  // The mask has 32 bits, so further buttons are left out and the shift stays in range.
  for (int b = 0; b < std::min(32, SDL_JoystickNumButtons(j)); ++b)
    if (SDL_JoystickGetButton(j, b)) w.buttons |= 1u << b;
  return w;
}

// SDL calls this on its own audio thread. A stereo sample is two 16-bit values, 4 bytes, so 2048
// bytes ask for 512 samples.
void AudioCallback(void* user, Uint8* stream, int bytes) {
  static_cast<AudioQueue*>(user)->Pull(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 4);
}

}  // namespace

// The queue is only pointed to: it must outlive the open audio device, whose callback pulls from
// it until Close.
Frontend::Frontend(AudioQueue* audio) : audio_(audio) {}
Frontend::~Frontend() { Close(); }

bool Frontend::Open(const FrontendSettings& settings, std::vector<std::string>* notes) {
  impl_ = std::make_unique<Impl>();
  impl_->settings = settings;
  thread_ = std::thread([this] { Loop(); });
  std::unique_lock<std::mutex> lock(impl_->mutex);
  // The thread may finish opening before this wait begins; testing `started` covers that case. The
  // notes and the handles below are complete only after it.
  impl_->done.wait(lock, [&] { return impl_->started; });
  if (notes) *notes = impl_->notes;
  // True when at least one part works. The controllers count even with none plugged in, as one may
  // be added later.
  return impl_->window || impl_->audio || impl_->settings.controllers;
}

void Frontend::Close() {
  // A second call does nothing, so the destructor may follow an explicit Close.
  if (!impl_) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Set under the mutex, so the loop cannot miss it between testing its condition and going to
    // sleep. The lock must be let go before the join, since the loop needs it to finish.
    impl_->stop = true;
  }
  impl_->wake.notify_all();
  if (thread_.joinable()) thread_.join();
  impl_.reset();
}

// Blocks until the loop has taken the picture and answered. Without a running frontend it returns
// an empty input at once.
HostInput Frontend::Trade(const gs::Image& picture, int64_t field, const uint8_t* motors0,
                          const uint8_t* motors1) {
  if (!impl_) return HostInput{};
  std::unique_lock<std::mutex> lock(impl_->mutex);
  impl_->picture = picture;
  impl_->field = field;
  std::copy_n(motors0, 6, impl_->motors[0]);
  std::copy_n(motors1, 6, impl_->motors[1]);
  impl_->trade = true;
  // The count is read before the lock is released, so the answer cannot slip by unseen. It moves
  // for trades and read-backs alike, so only one request may be waiting at a time.
  uint64_t serial = impl_->serial;
  impl_->wake.notify_all();
  impl_->done.wait(lock, [&] { return impl_->serial != serial || impl_->stop; });
  return impl_->input;
}

bool Frontend::ReadWindow(gs::Image* out, Rect* picture) {
  if (!impl_) return false;
  std::unique_lock<std::mutex> lock(impl_->mutex);
  impl_->read = true;
  uint64_t serial = impl_->serial;
  impl_->wake.notify_all();
  impl_->done.wait(lock, [&] { return impl_->serial != serial || impl_->stop; });
  // On failure the caller's image and rectangle stay as they were.
  if (!impl_->read_ok) return false;
  *out = impl_->window_image;
  *picture = impl_->window_picture;
  return true;
}

namespace {

void Note(Frontend::Impl* s, const std::string& line) { s->notes.push_back(line); }

void OpenVideo(Frontend::Impl* s) {
  // Without a display SDL would draw into memory (its offscreen driver): nobody would see it.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    Note(s, "window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running without a "
            "window");
    return;
  }
  // Where the display named cannot be reached SDL would fall back on that driver: only the
  // drivers of a real display are tried, unless the player named one.
  if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Note(s, std::string("window: no display (") + SDL_GetError() + "); running without a window");
    return;
  }
  // SDL looks at this hint when a texture is created, so it has to be set before Draw makes one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  s->window = SDL_CreateWindow(s->settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_RESIZABLE);
  if (s->window) s->renderer = SDL_CreateRenderer(s->window, -1, 0);
  if (!s->window || !s->renderer) {
    Note(s, std::string("window: cannot open a window (") + SDL_GetError() +
                "); running without a window");
    // A window without a renderer is of no use. Clearing the pointer makes Open and the F11 key
    // treat it as absent.
    if (s->window) SDL_DestroyWindow(s->window);
    s->window = nullptr;
  }
}

void OpenAudio(Frontend::Impl* s, AudioQueue* queue) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Note(s, std::string("window: no audio (") + SDL_GetError() + "); running without sound");
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;  // about 11 ms a callback
  want.callback = AudioCallback;
  want.userdata = queue;
  // With no changes allowed, SDL converts to whatever the device takes, so the callback can count
  // on the format asked for. The device opens paused; Loop starts it.
  s->audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!s->audio)
    Note(s, std::string("window: no audio device (") + SDL_GetError() + "); running without sound");
}

void OpenControllers(Frontend::Impl* s) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) {
    Note(s, std::string("window: no game controllers (") + SDL_GetError() + ")");
    // Open reads this setting for its result, so a failed start must not count as working
    // controllers.
    s->settings.controllers = false;
  }
}

// A game controller takes the first free port, and a third one is ignored. Only a device that SDL
// does not know as a game controller can become the wheel.
void AddDevice(Frontend::Impl* s, int index) {
  if (SDL_IsGameController(index)) {
    for (auto& slot : s->pads) {
      if (slot) continue;
      slot = SDL_GameControllerOpen(index);
      return;
    }
    return;
  }
  if (!s->wheel && SDL_JoystickGetDeviceType(index) == SDL_JOYSTICK_TYPE_WHEEL)
    s->wheel = SDL_JoystickOpen(index);
}

// SDL names a removed device by its instance id, but an added one by its index, so the id has to
// be compared with those of the open devices. Clearing the slot frees the port for the next
// controller.
void RemoveDevice(Frontend::Impl* s, SDL_JoystickID id) {
  for (auto& slot : s->pads) {
    if (slot && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot)) == id) {
      SDL_GameControllerClose(slot);
      slot = nullptr;
    }
  }
  if (s->wheel && SDL_JoystickInstanceID(s->wheel) == id) {
    SDL_JoystickClose(s->wheel);
    s->wheel = nullptr;
  }
}

// Saves the machine's picture at its own size, not the scaled window. Field 1234 becomes
// window-001234.png.
void SaveShot(Frontend::Impl* s) {
  char name[40];
  std::snprintf(name, sizeof(name), "window-%06lld.png", static_cast<long long>(s->shown_field));
  std::string path = (std::filesystem::path(s->settings.shot_dir) / name).string();
  std::string why;
  if (gs::WritePng(path, s->shown, &why))
    std::fprintf(stderr, "window: saved %s\n", path.c_str());
  else
    std::fprintf(stderr, "window: %s\n", why.c_str());
}

void OnKey(Frontend::Impl* s, const SDL_KeyboardEvent& k, bool down) {
  int32_t key = k.keysym.sym;
  // A key held down sends repeats; without this test F11 and F10 would flip back and forth.
  if (down && !k.repeat) {
    if (key == SDLK_F11 && s->window) {
      bool full = SDL_GetWindowFlags(s->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_SetWindowFullscreen(s->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    if (key == SDLK_F10) s->integer = !s->integer;
    if (key == SDLK_F12) SaveShot(s);
    for (const Binding& b : s->settings.keys) {
      if (b.key != key) continue;
      // Counted rather than flagged, so two presses between trades both arrive.
      if (b.control == Binding::kPlug) s->pending.plug[b.port]++;
      if (b.control == Binding::kAnalog) s->pending.analog[b.port]++;
    }
  }
  // Repeats find the key already in `held` and add nothing. Letting go removes it from `held` but
  // leaves `tapped` alone until the next trade.
  auto at = std::find(s->held.begin(), s->held.end(), key);
  if (down && at == s->held.end()) {
    s->held.push_back(key);
    s->tapped.push_back(key);
  }
  if (!down && at != s->held.end()) s->held.erase(at);
}

void Handle(Frontend::Impl* s, const SDL_Event& e) {
  switch (e.type) {
    // Closing only sets a flag that the next trade hands over; the window stays until the caller
    // calls Close.
    case SDL_QUIT: s->pending.close = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) s->pending.close = true;
      break;
    case SDL_KEYDOWN: OnKey(s, e.key, true); break;
    case SDL_KEYUP: OnKey(s, e.key, false); break;
    case SDL_JOYDEVICEADDED: AddDevice(s, e.jdevice.which); break;
    case SDL_JOYDEVICEREMOVED: RemoveDevice(s, e.jdevice.which); break;
    default: break;
  }
}

void Draw(Frontend::Impl* s) {
  // Before the first trade there is no picture, and without a window no renderer.
  if (!s->renderer || s->shown.width <= 0) return;
  const gs::Image& p = s->shown;
  // A texture's size is fixed, so a picture of another size needs a new one.
  if (!s->texture || s->texture_w != p.width || s->texture_h != p.height) {
    if (s->texture) SDL_DestroyTexture(s->texture);
    s->texture = SDL_CreateTexture(s->renderer, SDL_PIXELFORMAT_RGBA32,
                                   SDL_TEXTUREACCESS_STREAMING, p.width, p.height);
    s->texture_w = p.width;
    s->texture_h = p.height;
  }
  if (!s->sized) {
    // The first picture sets the window to its own height at the aspect, twice as large when
    // the screen has room.
    s->sized = true;
    Rect one = PlacePicture(p.width, p.height, p.width * 4, p.height, true);
    SDL_DisplayMode mode;
    int k = 1;
    // For a 640x448 placement, doubling needs 1280x896 and 64 rows to spare: a 1920x1080 screen
    // has room for it, a 1366x768 one does not.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && one.w * 2 <= mode.w && one.h * 2 + 64 <= mode.h)
      k = 2;
    SDL_SetWindowSize(s->window, one.w * k, one.h * k);
  }
  SDL_UpdateTexture(s->texture, nullptr, p.rgba.data(), p.width * 4);
  int w = 0, h = 0;
  // Asked for at each draw, so a resized or full-screen window places the picture anew.
  SDL_GetRendererOutputSize(s->renderer, &w, &h);
  Rect r = PlacePicture(p.width, p.height, w, h, s->integer);
  SDL_SetRenderDrawColor(s->renderer, 0, 0, 0, 255);
  // Clears the area around the picture, which the copy below does not cover.
  SDL_RenderClear(s->renderer);
  SDL_Rect dest{r.x, r.y, r.w, r.h};
  SDL_RenderCopy(s->renderer, s->texture, nullptr, &dest);
  s->window_picture = r;
}

void ReadBack(Frontend::Impl* s) {
  s->read_ok = false;
  if (!s->renderer) return;
  // The back buffer's content is not kept after a present, so the picture is drawn again and read
  // before it is presented. The caller of Loop's lock holds throughout, as the image is shared.
  Draw(s);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(s->renderer, &w, &h);
  s->window_image.width = w;
  s->window_image.height = h;
  s->window_image.rgba.assign(size_t(w) * h * 4, 0);
  s->read_ok = SDL_RenderReadPixels(s->renderer, nullptr, SDL_PIXELFORMAT_RGBA32,
                                    s->window_image.rgba.data(), w * 4) == 0;
  SDL_RenderPresent(s->renderer);
}

void Rumble(Frontend::Impl* s) {
  for (int port = 0; port < 2; ++port) {
    if (!s->pads[port]) continue;
    // The small motor is on or off (byte 0), the large one has 256 levels (byte 1).
    uint16_t small = s->shown_motors[port][0] ? 0xffff : 0;
    // 257 spreads a byte over 16 bits: 255 gives 65535 and 128 gives 32896.
    uint16_t large = uint16_t(s->shown_motors[port][1] * 257);
    if (small == s->rumble[port][0] && large == s->rumble[port][1]) continue;
    s->rumble[port][0] = small;
    s->rumble[port][1] = large;
    SDL_GameControllerRumble(s->pads[port], large, small, 1000);
  }
}

}  // namespace

// SDL is started, polled and shut down on this one thread, as its video and event calls belong to
// the thread that set up the video. The mutex is held except while waiting and while drawing a
// traded picture.
void Frontend::Loop() {
  Impl* s = impl_.get();
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->settings.video) OpenVideo(s);
    if (s->settings.audio) OpenAudio(s, audio_);
    if (s->settings.controllers) OpenControllers(s);
    s->started = true;
  }
  s->done.notify_all();
  std::unique_lock<std::mutex> lock(s->mutex);
  while (!s->stop) {
    // The wait ends after 5 ms even without a request, so the window still answers its events when
    // the machine trades no frames.
    s->wake.wait_for(lock, std::chrono::milliseconds(5),
                     [&] { return s->stop || s->trade || s->read; });
    for (SDL_Event e; SDL_PollEvent(&e);) Handle(s, e);
    if (s->trade) {
      s->trade = false;
      // Sound starts with the first trade; earlier the callback would only pull silence and count
      // it.
      if (s->audio && !s->audio_running) {
        SDL_PauseAudioDevice(s->audio, 0);
        s->audio_running = true;
      }
      HostInput in = s->pending;
      // Cleared once copied, so each plug or analog press and each close is handed over once.
      s->pending = HostInput{};
      in.keys = s->held;
      // Adds the keys already let go again, and skips those still held or pressed twice.
      for (int32_t k : s->tapped)
        if (std::find(in.keys.begin(), in.keys.end(), k) == in.keys.end()) in.keys.push_back(k);
      s->tapped.clear();
      for (int port = 0; port < 2; ++port) in.controllers[port] = ReadController(s->pads[port]);
      in.wheel = ReadWheel(s->wheel);
      s->input = in;
      s->serial++;
      // Swapping avoids a second copy and leaves the old buffer for Trade to fill. From here Draw
      // uses `shown`, which the machine's thread does not touch, so the lock can be let go.
      std::swap(s->shown, s->picture);
      s->shown_field = s->field;
      std::copy_n(&s->motors[0][0], 12, &s->shown_motors[0][0]);
      s->done.notify_all();
      // The machine goes on while the picture is drawn.
      lock.unlock();
      Draw(s);
      if (s->renderer) SDL_RenderPresent(s->renderer);
      Rumble(s);
      // Taken again before the loop tests `read` and `stop`, which the other thread sets.
      lock.lock();
    }
    // Comes after the trade, so a read-back shows the newest picture.
    if (s->read) {
      s->read = false;
      ReadBack(s);
      s->serial++;
      s->done.notify_all();
    }
  }
  for (auto& slot : s->pads)
    if (slot) SDL_GameControllerClose(slot);
  if (s->wheel) SDL_JoystickClose(s->wheel);
  // Closing the device ends its callback, and with it the use of the queue.
  if (s->audio) SDL_CloseAudioDevice(s->audio);
  // The texture belongs to the renderer and the renderer to the window, so they go in this order,
  // before SDL itself.
  if (s->texture) SDL_DestroyTexture(s->texture);
  if (s->renderer) SDL_DestroyRenderer(s->renderer);
  if (s->window) SDL_DestroyWindow(s->window);
  SDL_Quit();
  // Wakes a caller still waiting for an answer, which then sees `stop`.
  s->done.notify_all();
}

}  // namespace window
