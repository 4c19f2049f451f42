// The PC speaker on SDL audio: a square wave at the requested pitch. Audio
// is opened on the first tone only, so text-mode runs that never beep never
// touch the sound system. Without an audio device the tones are silent but
// still take their time, so the program behaves the same everywhere.
#include "platform/speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"

namespace {

constexpr int SampleRate = 44100;
constexpr int16_t Amplitude = 3000;   // a speaker, not an alarm

enum class AudioState { Untried, Open, Unavailable };
AudioState State = AudioState::Untried;
SDL_AudioDeviceID Device = 0;

// Shared with the audio thread.
std::atomic<unsigned> ToneHz{0};
uint32_t Phase = 0;   // audio thread only: position within the period, in samples * hz

void FillSquareWave(void*, Uint8* stream, int len) {
  auto* out = reinterpret_cast<int16_t*>(stream);
  int samples = len / static_cast<int>(sizeof(int16_t));
  unsigned hz = ToneHz.load(std::memory_order_relaxed);
  for (int i = 0; i < samples; i++) {
    if (hz == 0 || hz >= SampleRate / 2) {
      out[i] = 0;
      continue;
    }
    // Phase runs over one period of SampleRate steps; the first half is high.
    out[i] = Phase < SampleRate / 2 ? Amplitude : static_cast<int16_t>(-Amplitude);
    Phase += hz;
    if (Phase >= SampleRate) Phase -= SampleRate;
  }
}

void CloseAudio() {
  if (State != AudioState::Open) return;
  SDL_CloseAudioDevice(Device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  State = AudioState::Unavailable;
}

// A machine without sound is normal for us (a build server, say), but the
// sound libraries under SDL complain about it on standard error while SDL
// probes them. Those complaints are kept off the user's terminal.
struct QuietStandardError {
  int saved = -1;
  QuietStandardError() {
    int null = ::open("/dev/null", O_WRONLY);
    if (null < 0) return;
    std::fflush(stderr);
    saved = ::dup(STDERR_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
  }
  ~QuietStandardError() {
    if (saved < 0) return;
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
};

bool OpenAudio() {
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = SampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;   // short buffers keep a 100 ms beep crisp
  want.callback = FillSquareWave;
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (Device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

bool AudioReady() {
  if (State == AudioState::Untried) {
    State = AudioState::Unavailable;
    if (!OpenAudio()) return false;
    SDL_PauseAudioDevice(Device, 0);
    State = AudioState::Open;
    std::atexit(CloseAudio);
  }
  return State == AudioState::Open;
}

}  // namespace

void SpeakerTone(unsigned hz) {
  if (!AudioReady()) return;
  ToneHz.store(hz, std::memory_order_relaxed);
}

void sound(unsigned hz) { ActiveBackend->tone(hz); }

void nosound() { ToneHz.store(0, std::memory_order_relaxed); }

void delay(unsigned ms) { ActiveBackend->pause(ms); }
