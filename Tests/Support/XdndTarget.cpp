// A drop target of another program, as a file manager's window is one: a window at the
// given root pixels that takes XDND drops of files, spoken in plain xcb.
//   pictavo_xdnd_target X Y WIDTH HEIGHT
// It prints "ready" once its window shows, "over" when a drag first comes over it, and
// "dropped URI-LIST" (one line, entries split by spaces) for each drop. As GTK 2 file managers do, it stamps its request for the dropped
// data with a clock of its own, here days ahead of the server's.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  const Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void sendMessage(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type, const std::uint32_t (&data)[5]) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = to;
  message.type = type;
  std::memcpy(message.data.data32, data, sizeof data);
  xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t xdndAware = atom(c, "XdndAware");
  const xcb_atom_t xdndPosition = atom(c, "XdndPosition");
  const xcb_atom_t xdndStatus = atom(c, "XdndStatus");
  const xcb_atom_t xdndDrop = atom(c, "XdndDrop");
  const xcb_atom_t xdndFinished = atom(c, "XdndFinished");
  const xcb_atom_t xdndSelection = atom(c, "XdndSelection");
  const xcb_atom_t xdndActionCopy = atom(c, "XdndActionCopy");
  const xcb_atom_t uriList = atom(c, "text/uri-list");
  const xcb_atom_t received = atom(c, "PICTAVO_XDND_DATA");

  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {0x336699, 1, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(std::atoi(argv[1])),
                    std::int16_t(std::atoi(argv[2])), std::uint16_t(std::atoi(argv[3])),
                    std::uint16_t(std::atoi(argv[4])), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  const std::uint32_t version = 5;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, xdndAware, XCB_ATOM_ATOM, 32, 1, &version);
  xcb_map_window(c, window);
  xcb_flush(c);

  xcb_window_t source = XCB_NONE;
  bool ready = false;
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
    switch (event->response_type & 0x7f) {
      case XCB_EXPOSE:
        if (!ready) {
          ready = true;
          std::printf("ready\n");
          std::fflush(stdout);
        }
        break;
      case XCB_CLIENT_MESSAGE: {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (message->type == xdndPosition) {
          if (source != message->data.data32[0]) {
            std::printf("over\n");
            std::fflush(stdout);
          }
          source = message->data.data32[0];
          sendMessage(c, source, xdndStatus, {window, 1, 0, 0, xdndActionCopy});
        } else if (message->type == xdndDrop) {
          source = message->data.data32[0];
          // About twelve days past the drop on the server's clock.
          const xcb_timestamp_t ownClock = message->data.data32[2] + 0x40000000u;
          xcb_convert_selection(c, window, xdndSelection, uriList, received, ownClock);
          xcb_flush(c);
        }
        break;
      }
      case XCB_SELECTION_NOTIFY: {
        const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
        std::string uris;
        if (notify->property != XCB_ATOM_NONE) {
          const Reply<xcb_get_property_reply_t> reply(
              xcb_get_property_reply(c, xcb_get_property(c, 1, window, received, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                     nullptr),
              &std::free);
          if (reply)
            uris.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                        std::size_t(xcb_get_property_value_length(reply.get())));
        }
        for (char& ch : uris)
          if (ch == '\r' || ch == '\n') ch = ' ';
        sendMessage(c, source, xdndFinished, {window, notify->property != XCB_ATOM_NONE ? 1u : 0u, xdndActionCopy, 0, 0});
        source = XCB_NONE;
        std::printf("dropped %s\n", uris.c_str());
        std::fflush(stdout);
        break;
      }
      default:
        break;
    }
  }
  xcb_disconnect(c);
  return 0;
}
