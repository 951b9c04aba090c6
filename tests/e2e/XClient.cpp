// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/XClient.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace e2e {

namespace {

// Drives a program from outside over one X connection: windows are found by comparing the titles
// of the root window's children, pictures are read back from the root window, and input is
// injected through XTest. Injected keys go to the window that holds the focus and button events to
// the one under the pointer, so callers focus or move the pointer first. The input methods end in
// XSync, so the server has handled the events before the caller goes on. A title comes from
// _NET_WM_NAME, or from the older WM_NAME when that is missing or empty.
std::string windowTitle(Display* display, Window window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length 1024 counts 32-bit units, so at most 4096 bytes of a title are read. Success is
    // also returned for a window without the property, so the data pointer is tested as well.
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// Windows of the program come and go while the test looks at them (a dialog closing between the
// listing of the windows and the question about one of them). Xlib's own handler would end the
// test process on the error, leaving its server and program behind; the calls report failure
// through their results instead, which the callers check.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

XClient::XClient(const std::string& display) {
    // Xlib keeps one error handler for the whole process, not one for each connection.
    XSetErrorHandler(ignoreError);
    m_display = XOpenDisplay(display.c_str());
    if (!m_display)
        throw std::runtime_error("cannot connect to X display " + display);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTest extension");
}

XClient::~XClient() {
    XCloseDisplay(m_display);
}

std::optional<XWindow> XClient::findWindow(const std::string& title) {
    // XQueryTree lists children from the bottom of the stacking order up, so of several windows
    // with this title the lowest one is returned.
    const std::vector<XWindow> found = findWindows(title);
    return found.empty() ? std::nullopt : std::optional<XWindow>(found.front());
}

std::vector<XWindow> XClient::findWindows(const std::string& title) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<XWindow> found;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // A child may have vanished since the listing. Its attributes are asked for first, and
            // when that fails the title is not queried and the window is passed over.
            if (XGetWindowAttributes(m_display, children[i], &attributes) &&
                attributes.map_state == IsViewable && windowTitle(m_display, children[i]) == title)
                found.push_back(children[i]);
        }
        XFree(children);
    }
    return found;
}

std::optional<XWindow> XClient::waitForWindow(const std::string& title,
                                              std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The first look comes before the clock is read, so even a zero timeout checks once.
    do {
        if (const auto found = findWindow(title))
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

bool XClient::waitForNoWindow(const std::string& title, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A title that was never on screen counts as gone at once, so a caller that wants to see a
    // window close must have found it beforehand.
    do {
        if (!findWindow(title))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

QRect XClient::geometry(XWindow window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent window; translating the window's own
    // origin (0, 0) gives root coordinates whatever the parent is.
    if (!XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y,
                               &child))
        return {};
    return {x, y, attributes.width, attributes.height};
}

QImage XClient::grab(const QRect& area) {
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), area.x(), area.y(),
                              static_cast<unsigned>(area.width()),
                              static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    // An area that reaches beyond the screen makes the server refuse the request, and the caller
    // gets a null QImage.
    if (!image)
        return {};
    QImage result(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The shifts assume red, green and blue masks of 0xFF0000, 0xFF00 and 0xFF, as on a
            // 24-bit screen: pixel 0x00FF00 gives green 0xFF00 >> 8 = 255 and zero for the others.
            line[x] = qRgb(static_cast<int>((pixel & image->red_mask) >> 16),
                           static_cast<int>((pixel & image->green_mask) >> 8),
                           static_cast<int>(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return result;
}

void XClient::focus(XWindow window) {
    XRaiseWindow(m_display, window);
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    // The round trip makes the server handle the focus change before any key typed next, which
    // would otherwise go to the window focused before.
    XSync(m_display, False);
}

void XClient::type(std::initializer_list<const char*> keys) {
    std::vector<KeyCode> codes;
    for (const char* name : keys) {
        const KeySym symbol = XStringToKeysym(name);
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        // Every name is resolved before the first key goes down, so an unknown one throws without
        // leaving a key such as Alt held.
        if (symbol == NoSymbol || code == 0)
            throw std::runtime_error(std::string("no key for ") + name);
        codes.push_back(code);
    }
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XSync(m_display, False);
    }
    // For Alt_L and v the order is Alt down, v down, v up, Alt up: the modifier is held for as
    // long as the key it modifies.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(m_display, *code, False, CurrentTime);
        XSync(m_display, False);
    }
}

void XClient::typeText(const std::string& text) {
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    for (const char c : text) {
        // Printable ASCII characters are their own keysyms.
        const auto symbol = static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        if (c < 0x20 || c > 0x7E || code == 0)
            throw std::runtime_error(std::string("no key for '") + c + "'");
        // The keysym at group 0, level 0 is what the key gives without Shift. For 'A' that is 'a',
        // which differs, so Shift is held; for 'a' it is the same and the key is sent alone.
        const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != symbol;
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
        XSync(m_display, False);
    }
}

void XClient::movePointer(const QPoint& at) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), at.x(), at.y(), CurrentTime);
    XSync(m_display, False);
}

void XClient::click() {
    // No round trip separates press and release; a caller that needs something to happen while the
    // button is down uses pressButton and releaseButton.
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    // After the second round trip the server has also written the two events out to the client
    // of the window under the pointer.
    XSync(m_display, False);
    XSync(m_display, False);
}

void XClient::pressButton() {
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XSync(m_display, False);
    XSync(m_display, False);
}

void XClient::releaseButton() {
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    XSync(m_display, False);
    XSync(m_display, False);
}

void XClient::requestClose(XWindow window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. Nothing is
    // destroyed here: the program decides what to do, so the window may still be open when this
    // returns.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XSync(m_display, False);
}

} // namespace e2e
