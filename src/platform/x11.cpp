// The X event under an SDL_SYSWMEVENT, read for what it says about the keys,
// and the X error handler. The X headers stay in this file: their macros
// (None, Status, Bool...) would clash with the names of the rest of the
// platform layer. The X library is the one SDL has loaded; this program is
// not linked with it.
#include "platform/x11.h"

#include <SDL_loadso.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#endif

#include <string_view>

XKeyNews ReadXKeyNews(const SDL_Event& e) {
  XKeyNews news;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return news;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  switch (x.type) {
    case KeyPress:
    case KeyRelease:
      news.kind = x.type == KeyPress ? XKeyNews::Pressed : XKeyNews::Released;
      news.keycode = x.xkey.keycode;
      break;
    case KeymapNotify:
      // The vector holds key codes 8 to 255 (0 to 7 are never keys, and
      // the first byte of the vector is not part of the notice).
      news.kind = XKeyNews::KeysDown;
      for (unsigned code = 8; code < 256; code++)
        if (static_cast<unsigned char>(x.xkeymap.key_vector[code / 8]) & (1u << (code % 8))) news.down.set(code);
      break;
    case FocusOut: news.kind = XKeyNews::FocusLeft; break;
    default: break;
  }
#else
  (void)e;
#endif
  return news;
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
ErrorHandler PreviousErrorHandler = nullptr;

int HandleXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return PreviousErrorHandler ? PreviousErrorHandler(display, error) : 0;
}

}  // namespace
#endif

void IgnoreEventsSentToGoneWindows() {
#if defined(SDL_VIDEO_DRIVER_X11)
  static bool installed = false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (installed || !driver || std::string_view(driver) != "x11") return;
  installed = true;
  // Already loaded by SDL: this only finds it.
  void* library = SDL_LoadObject("libX11.so.6");
  if (!library) return;
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  auto set = reinterpret_cast<SetErrorHandler>(SDL_LoadFunction(library, "XSetErrorHandler"));
  if (set) PreviousErrorHandler = set(HandleXError);
#endif
}
