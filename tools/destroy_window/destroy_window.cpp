// destroy_window [--escape | --where] PID: destroys the top-level windows of the process
// PID, or of the processes it started (such as a program run under timeout), on the X
// display of $DISPLAY, as a faulty window manager or desktop tool may do (XDestroyWindow
// from another client). With --escape it sends them a press and release of the Escape
// key instead (to open the game's quit question first); with --where it only prints
// where each one that is shown lies on the screen, as "x y width height". Exit status 0
// when it found a window, 1 when it found none, 2 on a bad argument or no display. The
// tests of a display or game window lost under a run, and of where the window opens,
// use it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The parent process of pid, 0 when it cannot be read.
long ParentOf(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    return parent;
}

long WindowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

void SendEscape(Display* display, Window window)
{
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        XKeyEvent& key = event.xkey;
        key.type = type;
        key.display = display;
        key.window = window;
        key.root = DefaultRootWindow(display);
        key.time = CurrentTime;
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(display, XK_Escape);
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool escape = argc == 3 && std::strcmp(argv[1], "--escape") == 0;
    const bool where = argc == 3 && std::strcmp(argv[1], "--where") == 0;
    const char* number = argc == 2 ? argv[1] : escape || where ? argv[2] : nullptr;
    char* end = nullptr;
    const long pid = number ? std::strtol(number, &end, 10) : 0;
    if (!number || pid <= 0 || *end != '\0') {
        std::fprintf(stderr, "usage: destroy_window [--escape | --where] PID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "destroy_window: no X display\n");
        return 2;
    }
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            const long owner = WindowPid(display, children[i], pidAtom);
            if (owner == 0 || (owner != pid && ParentOf(owner) != pid)) continue;
            XWindowAttributes attributes;
            // Only a window that is shown takes keys or lies on the screen.
            if ((where || escape) &&
                (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable))
                continue;
            if (where) {
                int x = 0, y = 0;
                Window child = 0;
                XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child);
                std::printf("%d %d %d %d\n", x, y, attributes.width, attributes.height);
                ++found;
                continue;
            }
            if (escape) {
                SendEscape(display, children[i]);
            } else {
                XDestroyWindow(display, children[i]);
            }
            std::printf("destroy_window: %s window 0x%lx of process %ld\n", escape ? "Escape to" : "destroyed",
                        children[i], owner);
            ++found;
        }
        if (children) XFree(children);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return found > 0 ? 0 : 1;
}
