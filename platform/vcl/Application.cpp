#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/DialogResponder.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStyleHints>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vcl {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

TApplication::TApplication(TComponent* owner)
    : TComponent(owner) {
    m_title = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toStdString();
}

TApplication::~TApplication() = default;

void TApplication::SetTitle(const std::string& title) {
    m_title = title;
    QGuiApplication::setApplicationDisplayName(QString::fromStdString(title));
}

int TApplication::Run() {
    if (m_mainForm && !m_terminated)
        guarded([&] { m_mainForm->Show(); });
    if (m_terminated)
        return m_exitCode;
    m_running = true;
    QApplication::exec();
    m_running = false;
    return m_exitCode;
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage(std::chrono::milliseconds timeout) {
    // The timer's event ends the wait when nothing else comes first.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(std::max(timeout, std::chrono::milliseconds(0)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

std::chrono::milliseconds TApplication::pressAndHoldDelay() const {
    return std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void TApplication::Terminate(int exitCode) {
    m_terminated = true;
    m_exitCode = exitCode;
    QCoreApplication::exit(exitCode);
}

void TApplication::HandleException(TObject*) {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(Exception("Unknown error"));
    }
}

void TApplication::ShowException(const std::exception& error) {
    std::string text = error.what();
    if (!text.empty() && text.back() != '.')
        text += '.';
    MessageBox(text, m_title, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
    if (DialogResponder* responder = dialogResponder())
        return responder->messageBox({text, caption, flags});
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONEXCLAMATION:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONASTERISK:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QWidget* parent = QApplication::activeWindow();
    if (!parent && m_mainForm && m_mainForm->widget()->isVisible())
        parent = m_mainForm->widget();
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, parent);
    box.exec();
    return IDOK;
}

void guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        if (Application)
            Application->HandleException();
    }
}

namespace {

// What Qt says while its application starts, kept aside: a platform that cannot reach its display
// is fatal to Qt, which would print a page of advice and abort. The program ends in one line
// instead; once Qt has started, what it said is passed on.
struct StartMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

struct StartLog {
    QByteArray program;
    std::vector<StartMessage> messages;
};

StartLog& startLog() {
    static StartLog log;
    return log;
}

void keepStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        startLog().messages.push_back(
            {type, context.file, context.line, context.function, context.category, text});
        return;
    }
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const char* program = startLog().program.constData();
    if (x11.isEmpty() && wayland.isEmpty())
        std::fprintf(stderr,
                     "%s: no graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set\n",
                     program);
    else
        std::fprintf(stderr, "%s: cannot open the graphical display %s\n", program,
                     (x11.isEmpty()       ? wayland
                      : wayland.isEmpty() ? x11
                                          : x11 + " or " + wayland)
                         .constData());
    std::_Exit(1);
}

// Creates the Qt application; ends the process with exit code 1 when there is no display.
std::unique_ptr<QApplication> startQt(int& argc, char** argv) {
    startLog().program =
        argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLocal8Bit() : "";
    const QtMessageHandler previous = qInstallMessageHandler(keepStartMessage);
    auto qt = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const StartMessage& m : std::exchange(startLog().messages, {})) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                         m.category.constData());
        if (previous)
            previous(m.type, context, m.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(m.type, context, m.text)));
    }
    return qt;
}

} // namespace

ApplicationScope::ApplicationScope(int& argc, char** argv) {
    if (!QApplication::instance())
        m_qt = startQt(argc, argv);
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
    Printer = new TPrinter;
    QAccessible::installFactory(detail::accessibleInterface);
    m_focusWatch = std::make_unique<QObject>();
    QObject::connect(qApp, &QApplication::focusChanged, m_focusWatch.get(),
                     [](QWidget*, QWidget* now) { detail::focusChanged(now); });
}

ApplicationScope::~ApplicationScope() {
    m_focusWatch.reset();
    QAccessible::removeFactory(detail::accessibleInterface);
    FreeAndNil(Application);
    FreeAndNil(Screen);
    FreeAndNil(Printer);
    m_qt.reset();
}

} // namespace vcl
