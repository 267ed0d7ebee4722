// Starts a program and prints the milliseconds until its first top-level window is mapped on
// the X display (with a window manager, the frame around it), then ends the program. The
// clock starts before the fork, so that the program's whole start-up is counted, loading its
// libraries included.
//     map_time PROGRAM [ARGUMENTS...]
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: map_time PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "map_time: cannot open the display\n");
    return 2;
  }
  // Every window mapped as a child of the root: a client's top-level, or the frame a window
  // manager puts round it.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && !event.xmap.override_redirect) break;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "map_time: %s ended before it showed a window\n", argv[1]);
      return 1;
    }
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.1f\n", ms);
  std::fflush(stdout);
  kill(child, SIGTERM);
  waitpid(child, &status, 0);
  XCloseDisplay(display);
  return 0;
}
