// The windowing and sound library as seen by a program that never opens a
// window nor plays a sound (the command-line node builder): every call that
// would start something fails, as it does on a machine without a display or
// an audio device, and the calls that only ask or tidy up do nothing. Linked
// in place of the library, it spares such a program loading it and the
// dozens of libraries it pulls in, which would cost more memory and start-up
// time than the program's own work on a small WAD.
#include <SDL.h>

#include <chrono>

extern "C" {

static int Unavailable() { return -1; }

Uint32 SDL_WasInit(Uint32) { return 0; }
const char* SDL_GetCurrentVideoDriver(void) { return nullptr; }
const char* SDL_GetError(void) { return "no video driver in this program"; }
int SDL_InitSubSystem(Uint32) { return Unavailable(); }
void SDL_QuitSubSystem(Uint32) {}
SDL_bool SDL_SetHint(const char*, const char*) { return SDL_FALSE; }
Uint32 SDL_GetTicks(void) {
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<Uint32>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

SDL_Window* SDL_CreateWindow(const char*, int, int, int, int, Uint32) { return nullptr; }
void SDL_DestroyWindow(SDL_Window*) {}
void SDL_ShowWindow(SDL_Window*) {}
void SDL_HideWindow(SDL_Window*) {}
void SDL_RaiseWindow(SDL_Window*) {}
void SDL_GetWindowPosition(SDL_Window*, int* x, int* y) {
  if (x) *x = 0;
  if (y) *y = 0;
}
void SDL_GetWindowSize(SDL_Window*, int* w, int* h) {
  if (w) *w = 0;
  if (h) *h = 0;
}
int SDL_GetDisplayUsableBounds(int, SDL_Rect*) { return Unavailable(); }
void SDL_WarpMouseInWindow(SDL_Window*, int, int) {}
int SDL_ShowCursor(int) { return 0; }

SDL_Renderer* SDL_CreateRenderer(SDL_Window*, int, Uint32) { return nullptr; }
void SDL_DestroyRenderer(SDL_Renderer*) {}
int SDL_GetRendererOutputSize(SDL_Renderer*, int*, int*) { return Unavailable(); }
SDL_Texture* SDL_CreateTexture(SDL_Renderer*, Uint32, int, int, int) { return nullptr; }
void SDL_DestroyTexture(SDL_Texture*) {}
int SDL_UpdateTexture(SDL_Texture*, const SDL_Rect*, const void*, int) { return Unavailable(); }
int SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8) { return Unavailable(); }
int SDL_RenderClear(SDL_Renderer*) { return Unavailable(); }
int SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*) { return Unavailable(); }
void SDL_RenderPresent(SDL_Renderer*) {}
int SDL_RenderReadPixels(SDL_Renderer*, const SDL_Rect*, Uint32, void*, int) { return Unavailable(); }

int SDL_PollEvent(SDL_Event*) { return 0; }
void SDL_PumpEvents(void) {}
void SDL_FlushEvents(Uint32, Uint32) {}
int SDL_WaitEventTimeout(SDL_Event*, int) { return 0; }
SDL_Keymod SDL_GetModState(void) { return KMOD_NONE; }
void SDL_StopTextInput(void) {}
Uint8 SDL_EventState(Uint32, int) { return SDL_DISABLE; }
void SDL_Delay(Uint32) {}
int SDL_GL_LoadLibrary(const char*) { return Unavailable(); }
void* SDL_LoadObject(const char*) { return nullptr; }
void* SDL_LoadFunction(void*, const char*) { return nullptr; }

SDL_AudioDeviceID SDL_OpenAudioDevice(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int) { return 0; }
void SDL_PauseAudioDevice(SDL_AudioDeviceID, int) {}
void SDL_CloseAudioDevice(SDL_AudioDeviceID) {}

}  // extern "C"
