/*
 * Drives and watches programs on an X server over one Xlib connection: input is faked through the
 * XTest extension, and the screen is read from the root window. The constructor keeps the
 * connection only if the extension is there, and the public operations do nothing or return empty
 * results without it. Input calls end in Settle, which waits for the server and then gives the
 * program time to react. Calls that touch windows which may vanish run under a QuietErrors guard.
 */
#include "XPlayer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace testsupport {

namespace {

// Long enough for a frame of a slow software-drawn program.
constexpr auto kSettle = std::chrono::milliseconds(150);

// A window may go between the listing of the screen's windows and the
// question about it (a program's splash or launcher closing): Xlib's default
// handler would end the test on that BadWindow. While windows are looked at,
// errors are ignored and the window is merely skipped.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Xlib keeps one error handler for the whole process, not one per display, so errors on other
// connections are ignored too while a guard lives. The display is borrowed and must outlive the
// guard.
class QuietErrors {
public:
    explicit QuietErrors(Display* display) : m_display(display), m_previous(XSetErrorHandler(&IgnoreError)) {}
    ~QuietErrors() {
        // Errors arrive asynchronously. The sync brings in those of requests already sent while
        // IgnoreError is still installed; restored first, the previous handler would receive them.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*);
};

} // namespace

XPlayer::XPlayer(const std::string& display) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        XCloseDisplay(dpy);
        return;
    }
    // Set only once both checks have passed, so a non-null m_display means that XTest can be used.
    m_display = dpy;
}

XPlayer::~XPlayer() {
    if (m_display)
        XCloseDisplay(m_display);
}

// Looks only at direct children of the root window. `rect` is written only when a window is found,
// and of two equal areas the one listed first stays.
bool XPlayer::FindProgramWindow(WindowRect& rect) const {
    if (!m_display)
        return false;
    const QuietErrors quiet(m_display);
    Window root = DefaultRootWindow(m_display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
        return false;
    long bestArea = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A zero return means the window went away after the listing; its attributes are then
        // unset and must not be read, which is why this test comes first.
        if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable ||
            attributes.c_class != InputOutput)
            continue;
        const long area = long(attributes.width) * attributes.height;
        if (area > bestArea) {
            bestArea = area;
            // The position is relative to the parent, here the root, so it serves directly as the
            // screen position that Capture needs.
            rect = {attributes.x, attributes.y, attributes.width, attributes.height, children[i]};
        }
    }
    if (children)
        XFree(children);
    return bestArea > 0;
}

// Reads the root window rather than the program's own, so whatever covers the rectangle on screen
// is captured too. A rectangle reaching off the screen makes the server refuse the request, which
// gives an empty result.
std::vector<uint32_t> XPlayer::Capture(const WindowRect& rect) const {
    std::vector<uint32_t> pixels;
    if (!m_display || rect.width <= 0 || rect.height <= 0)
        return pixels;
    const QuietErrors quiet(m_display);
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), rect.x, rect.y,
                              static_cast<unsigned int>(rect.width), static_cast<unsigned int>(rect.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(size_t(rect.width) * size_t(rect.height));
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

void XPlayer::MoveTo(int x, int y) {
    if (!m_display)
        return;
    // The last argument of the XTest calls is a delay in milliseconds, not a timestamp;
    // CurrentTime is 0 and so means at once.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    Settle();
}

void XPlayer::Press(int button) {
    if (!m_display)
        return;
    XTestFakeButtonEvent(m_display, static_cast<unsigned int>(button), True, CurrentTime);
    Settle();
}

void XPlayer::Release(int button) {
    if (!m_display)
        return;
    XTestFakeButtonEvent(m_display, static_cast<unsigned int>(button), False, CurrentTime);
    Settle();
}

// Both halves settle, so the button stays down for at least 150 ms and a click takes at least 300
// ms.
void XPlayer::Click(int button) {
    Press(button);
    Release(button);
}

void XPlayer::Focus(const WindowRect& rect) {
    if (!m_display || rect.id == 0)
        return;
    // The server rejects focus for a window that is gone or not viewable. Settle syncs inside this
    // scope, so that error is swallowed here.
    const QuietErrors quiet(m_display);
    XSetInputFocus(m_display, rect.id, RevertToPointerRoot, CurrentTime);
    Settle();
}

void XPlayer::Tap(const std::string& keyName) {
    KeyDown(keyName);
    KeyUp(keyName);
}

void XPlayer::KeyDown(const std::string& keyName) {
    FakeKey(keyName, true);
}

void XPlayer::KeyUp(const std::string& keyName) {
    FakeKey(keyName, false);
}

// A name that X does not know, or one without a key on the server's map, sends nothing and reports
// nothing. No Shift is added.
void XPlayer::FakeKey(const std::string& keyName, bool bDown) {
    if (!m_display)
        return;
    const KeySym sym = XStringToKeysym(keyName.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(m_display, sym);
    if (code == 0)
        return;
    XTestFakeKeyEvent(m_display, code, bDown ? True : False, CurrentTime);
    Settle();
}

void XPlayer::Type(const std::string& text) {
    if (!m_display)
        return;
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    for (const char ch : text) {
        // Latin-1 keysyms are the characters' own codes.
        const KeySym sym = static_cast<KeySym>(static_cast<unsigned char>(ch));
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (code == 0)
            continue;
        // Compares with the key's unshifted symbol: for 'a' they agree and no Shift is sent, while
        // 'A' finds the same key, whose unshifted symbol is 'a', so Shift is held around it.
        const bool bShift = XkbKeycodeToKeysym(m_display, code, 0, 0) != sym;
        if (bShift)
            XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (bShift)
            XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
        // Each key in a frame of its own is not needed: the program reads
        // them in order from its queue.
        XSync(m_display, False);
        // A short pause instead of a full Settle per key: 20 characters take about 200 ms, plus
        // the 150 ms at the end.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Settle();
}

void XPlayer::Settle() const {
    // The sync only proves that the server has processed the events; the sleep is what leaves the
    // program time to read them and draw.
    XSync(m_display, False);
    std::this_thread::sleep_for(kSettle);
}

} // namespace testsupport
