#include "tests/host/fake_window_manager.h"

// After glibmm/gtkmm headers (pulled in by the precompiled header).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace testing_support {

bool FakeWindowManager::requestClose(const std::string& display, const std::string& id) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  const Window window = std::stoul(id, nullptr, 16);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  XCloseDisplay(x);  // flushes
  return sent;
}

std::unique_ptr<FakeWindowManager> FakeWindowManager::announce(
    const std::string& display, const std::string& name, std::optional<GdkRectangle> workArea) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return nullptr;
  const Window root = DefaultRootWindow(x);
  // Never mapped; it exists only to carry properties.
  const Window check = XCreateSimpleWindow(x, root, -100, -100, 1, 1, 0, 0, 0);
  auto atom = [x](const char* n) { return XInternAtom(x, n, False); };

  // The window names itself, which is how a client tells a live window manager from a stale id
  // left on the root.
  XChangeProperty(x, check, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(x, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name.data()),
                  static_cast<int>(name.size()));
  std::vector<Atom> supported = {atom("_NET_SUPPORTING_WM_CHECK"), atom("_NET_WM_NAME")};
  if (workArea) {
    supported.push_back(atom("_NET_WORKAREA"));
    // Xlib takes format 32 data as an array of long, even where long has 64 bits.
    const long area[4] = {workArea->x, workArea->y, workArea->width, workArea->height};
    XChangeProperty(x, root, atom("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(area), 4);
  }
  XChangeProperty(x, root, atom("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(supported.data()),
                  static_cast<int>(supported.size()));
  // The root's pointer last: a client that sees it finds everything else.
  XChangeProperty(x, root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  // Waits until the server has handled every request, so a client started after this returns sees
  // the full set.
  XSync(x, False);
  return std::unique_ptr<FakeWindowManager>(new FakeWindowManager(x));
}

FakeWindowManager::~FakeWindowManager() {
  // Closing the connection destroys the check window, while the properties on the root remain.
  XCloseDisplay(connection_);
}

}  // namespace testing_support
