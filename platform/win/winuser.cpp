/*
 * Answers beeps and screen metrics through Qt, with a replaceable sink that takes the beep in
 * place of the desktop's bell.
 */
#include "platform/win/winuser.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <utility>

namespace {
win::BeepSink& beepSink() {
    static win::BeepSink sink;
    return sink;
}
} // namespace

win::BeepSink win::setBeepSink(BeepSink sink) {
    // Swaps in the new sink and hands back the old one, so a caller can restore it later.
    return std::exchange(beepSink(), std::move(sink));
}

BOOL MessageBeep(UINT type) {
    if (const win::BeepSink& sink = beepSink())
        sink(type);
    else
        QApplication::beep();
    return TRUE;
}

int GetSystemMetrics(int index) {
    // Null when there is no screen; the screen size metrics then report 0.
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
    case SM_CXSCREEN:
        return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN:
        return screen ? screen->geometry().height() : 0;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    default:
        return 0;
    }
}
