// Keeps the ICCCM window state (WM_STATE) of every top-level window on one X
// display, as a window manager would, and does nothing else: no frames, no
// placement, no focus.
//   qv-wm-state DISPLAY
//
// The test displays run no window manager. Wine then waits up to 2 s for a
// window manager's word whenever it hides or destroys a window it left to one
// (it watches WM_STATE for that), so every hide, every close and every
// removal of a tray icon cost the tests 2 s that Windows never spends. A real
// window manager would end those waits but would also take the focus and
// place the windows, which changes what the tests see. Telling Wine to
// manage its windows itself ends the waits too, but then Wine moves the X
// focus between processes, and a late loss of it once took the activation
// from a window in the middle of a test. This program only answers the
// wait. It ends by itself when its display goes away.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <memory>

namespace {

// ICCCM 4.1.3.1
constexpr long kWithdrawnState = 0;
constexpr long kNormalState = 1;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// A window can be gone by the time its state is set; that is no error here.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

void SetState(Display* display, Atom wmState, Window window, long state) {
    const long data[2] = {state, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data), 2);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv-wm-state DISPLAY\n");
        return 2;
    }
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(argv[1]));
    if (!display) {
        std::fprintf(stderr, "qv-wm-state: cannot open display %s\n", argv[1]);
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    const Window root = DefaultRootWindow(display.get());
    const Atom wmState = XInternAtom(display.get(), "WM_STATE", False);
    XSelectInput(display.get(), root, SubstructureNotifyMask);
    // Windows mapped before this program came get their state too.
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display.get(), root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display.get(), children[i], &attributes) &&
                !attributes.override_redirect && attributes.map_state != IsUnmapped) {
                SetState(display.get(), wmState, children[i], kNormalState);
            }
        }
        if (children) XFree(children);
    }
    // Only the top-level windows (children of the root) carry a state; an
    // override-redirect window is never a window manager's.
    for (;;) {
        XEvent event;
        XNextEvent(display.get(), &event);
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
            SetState(display.get(), wmState, event.xmap.window, kNormalState);
        } else if (event.type == UnmapNotify && event.xunmap.event == root) {
            SetState(display.get(), wmState, event.xunmap.window, kWithdrawnState);
        }
    }
}
