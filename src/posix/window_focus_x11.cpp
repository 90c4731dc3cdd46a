// The X display's top-level windows as its window manager keeps them, by
// the EWMH properties on the root window and on each window, and the
// manager asked to activate one, through libxcb. Every call is bounded by
// the X server's own round trip; nothing is asked without a server.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform_posix.h"

namespace platform {

namespace {

// The atoms a connection asks for once.
enum Atom {
  AtomSupported,
  AtomActive,
  AtomStacking,
  AtomPid,
  AtomName,
  AtomUtf8,
  AtomTimeProbe,
  kAtomCount
};
constexpr const char* kAtomNames[kAtomCount] = {
    "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST_STACKING",
    "_NET_WM_PID",    "_NET_WM_NAME",       "UTF8_STRING",
    "PDFJUMP_TIME"};

struct Display {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  xcb_atom_t atoms[kAtomCount] = {};
  // A window of our own, never mapped, whose property change the server
  // stamps with its time.
  xcb_window_t probe = 0;
};

Display* AsDisplay(DisplayConnection display) {
  return reinterpret_cast<Display*>(display);
}

bool InternAtoms(Display& display) {
  xcb_intern_atom_cookie_t cookies[kAtomCount];
  for (int i = 0; i < kAtomCount; ++i) {
    cookies[i] = xcb_intern_atom(
        display.connection, 0,
        static_cast<std::uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
  }
  bool all = true;
  for (int i = 0; i < kAtomCount; ++i) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(display.connection, cookies[i], nullptr);
    if (reply == nullptr) {
      all = false;
      continue;
    }
    display.atoms[i] = reply->atom;
    std::free(reply);
  }
  return all;
}

// The property `name` of `type`, up to `longs` 32-bit units of it; none
// when the server gives no reply.
xcb_get_property_reply_t* Property(const Display& display, xcb_window_t window,
                                   xcb_atom_t name, xcb_atom_t type,
                                   std::uint32_t longs) {
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(display.connection, 0, window, name, type, 0, longs);
  return xcb_get_property_reply(display.connection, cookie, nullptr);
}

// Its 32-bit items; none when it is missing or of another format.
std::vector<std::uint32_t> Cardinals(const Display& display,
                                     xcb_window_t window, xcb_atom_t name,
                                     xcb_atom_t type) {
  std::vector<std::uint32_t> values;
  xcb_get_property_reply_t* reply =
      Property(display, window, name, type, 1u << 16);
  if (reply == nullptr) return values;
  if (reply->format == 32) {
    const auto* items =
        static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    values.assign(items, items + count);
  }
  std::free(reply);
  return values;
}

// Its bytes; empty when it is missing or of another format.
std::string Text(const Display& display, xcb_window_t window, xcb_atom_t name,
                 xcb_atom_t type) {
  std::string text;
  xcb_get_property_reply_t* reply = Property(display, window, name, type, 1024);
  if (reply == nullptr) return text;
  if (reply->format == 8) {
    text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  }
  std::free(reply);
  return text;
}

// Whether the manager keeps the active window: only then is it asked.
bool KeepsActiveWindow(const Display& display) {
  for (const std::uint32_t atom :
       Cardinals(display, display.root, display.atoms[AtomSupported],
                 XCB_ATOM_ATOM)) {
    if (atom == display.atoms[AtomActive]) return true;
  }
  return false;
}

// The server's time now: the stamp of a change to our own window's
// property, as the toolkits take it.
xcb_timestamp_t ServerTime(Display& display) {
  if (display.probe == 0) {
    display.probe = xcb_generate_id(display.connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(display.connection, XCB_COPY_FROM_PARENT, display.probe,
                      display.root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &events);
  }
  xcb_change_property(display.connection, XCB_PROP_MODE_APPEND, display.probe,
                      display.atoms[AtomTimeProbe], XCB_ATOM_STRING, 8, 0,
                      nullptr);
  xcb_flush(display.connection);
  while (xcb_generic_event_t* event = xcb_wait_for_event(display.connection)) {
    const bool stamped =
        (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
        reinterpret_cast<xcb_property_notify_event_t*>(event)->window ==
            display.probe;
    const xcb_timestamp_t time =
        stamped ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time
                : 0;
    std::free(event);
    if (stamped) return time;
  }
  return XCB_CURRENT_TIME;
}

}  // namespace

DisplayConnection ConnectDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return 0;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(name, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return 0;
  }
  xcb_screen_iterator_t screens =
      xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
    xcb_screen_next(&screens);
  }
  auto* display = new Display;
  display->connection = connection;
  display->root = screens.rem > 0 ? screens.data->root : 0;
  if (display->root == 0 || !InternAtoms(*display) ||
      !KeepsActiveWindow(*display)) {
    CloseDisplay(reinterpret_cast<DisplayConnection>(display));
    return 0;
  }
  return reinterpret_cast<DisplayConnection>(display);
}

void CloseDisplay(DisplayConnection display) {
  Display* open = AsDisplay(display);
  if (open == nullptr) return;
  xcb_disconnect(open->connection);
  delete open;
}

DisplayWindow ActiveWindow(DisplayConnection display) {
  const Display& open = *AsDisplay(display);
  const std::vector<std::uint32_t> active =
      Cardinals(open, open.root, open.atoms[AtomActive], XCB_ATOM_WINDOW);
  return active.empty() ? 0 : active.front();
}

std::vector<ManagedWindow> ManagedWindows(DisplayConnection display) {
  const Display& open = *AsDisplay(display);
  std::vector<ManagedWindow> windows;
  for (const std::uint32_t window :
       Cardinals(open, open.root, open.atoms[AtomStacking], XCB_ATOM_WINDOW)) {
    ManagedWindow managed;
    managed.window = window;
    const std::vector<std::uint32_t> pid =
        Cardinals(open, window, open.atoms[AtomPid], XCB_ATOM_CARDINAL);
    if (!pid.empty()) managed.process = pid.front();
    managed.title =
        Text(open, window, open.atoms[AtomName], open.atoms[AtomUtf8]);
    if (managed.title.empty()) {
      managed.title = Text(open, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    }
    windows.push_back(managed);
  }
  return windows;
}

void ActivateWindow(DisplayConnection display, DisplayWindow window) {
  Display& open = *AsDisplay(display);
  xcb_client_message_event_t message = {};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = open.atoms[AtomActive];
  // Source 2, a pager's: a request on the user's behalf, which managers
  // that prevent focus stealing grant.
  message.data.data32[0] = 2;
  message.data.data32[1] = ServerTime(open);
  message.data.data32[2] = ActiveWindow(display);
  xcb_send_event(
      open.connection, 0, open.root,
      XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
      reinterpret_cast<const char*>(&message));
  xcb_flush(open.connection);
}

}  // namespace platform
