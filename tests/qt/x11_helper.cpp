// What the integration tests need of X that the shell tools lack:
//   gs_x11_helper window X Y W H   makes a mapped window, prints its id and
//                                  keeps it until the helper is ended,
//                                  as xscreensaver keeps the window of a hack.
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

int Number(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 || std::string(argv[1]) != "window") {
    std::fprintf(stderr, "usage: gs_x11_helper window X Y W H\n");
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "gs_x11_helper: no X display\n");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t w = xcb_generate_id(c);
  // Magenta, so that a show that draws nothing is told apart from one that does.
  const std::uint32_t values[] = {0xFF00FFu, 1u};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(Number(argv[2])),
                    static_cast<std::int16_t>(Number(argv[3])), static_cast<std::uint16_t>(Number(argv[4])),
                    static_cast<std::uint16_t>(Number(argv[5])), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(c, w);
  xcb_flush(c);
  std::printf("0x%x\n", w);
  std::fflush(stdout);
  // The window goes with the connection when the helper is ended.
  for (;;) pause();
}
