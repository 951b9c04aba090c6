// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/qt/QtWidgetSet.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/qt/FileDialog.h"
#include "platform/vcl/qt/ProgressWindow.h"
#include "platform/vcl/qt/QtMenuItem.h"
#include "platform/vcl/qt/QtPrinter.h"
#include "platform/vcl/qt/QtWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmapCache>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vcl::qt {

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

QtWidgetSet::QtWidgetSet(int& argc, char** argv) {
    if (!QApplication::instance())
        m_application = startQt(argc, argv);
    QAccessible::installFactory(accessibleInterface);
    m_focusWatch = std::make_unique<QObject>();
    QObject::connect(qApp, &QApplication::focusChanged, m_focusWatch.get(),
                     [](QWidget*, QWidget* now) { focusChanged(now); });
    m_posted = std::make_unique<QObject>();
}

QtWidgetSet::~QtWidgetSet() {
    setScreenCursor(crDefault);
    m_posted.reset();
    m_focusWatch.reset();
    QAccessible::removeFactory(accessibleInterface);
    m_application.reset();
}

void QtWidgetSet::beep(UINT) {
    QApplication::beep();
}

win::Desktop::Screen QtWidgetSet::screen() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    const QRect available = primary->availableGeometry();
    return {primary->geometry().width(),
            primary->geometry().height(),
            static_cast<int>(primary->physicalSize().width()),
            static_cast<int>(primary->physicalSize().height()),
            std::max(24, primary->depth()),
            primary->refreshRate() >= 1 ? primary->refreshRate() : 60,
            available.left(),
            available.top(),
            available.width(),
            available.height()};
}

void QtWidgetSet::post(std::function<void()> call) {
    QMetaObject::invokeMethod(m_posted.get(), std::move(call), Qt::QueuedConnection);
}

namespace {

class QtTimer final : public WSTimer {
public:
    QtTimer(std::function<void()> onTimer, bool singleShot)
        : m_onTimer(std::move(onTimer)) {
        m_timer.setSingleShot(singleShot);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_onTimer(); });
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    bool active() const override { return m_timer.isActive(); }

private:
    std::function<void()> m_onTimer;
    QTimer m_timer;
};

} // namespace

std::unique_ptr<WSTimer> QtWidgetSet::createTimer(std::function<void()> onTimer, bool singleShot) {
    return std::make_unique<QtTimer>(std::move(onTimer), singleShot);
}

std::unique_ptr<WSWindow> QtWidgetSet::createWindow(WindowKind kind, WSWindowEvents& events,
                                                    TControl& control) {
    return qt::createWindow(kind, events, control);
}

std::unique_ptr<WSMenuItem> QtWidgetSet::createMenuItem(std::function<void()> chosen,
                                                        std::function<void()> opening) {
    return std::make_unique<QtMenuItem>(std::move(chosen), std::move(opening));
}

void QtWidgetSet::setScreenCursor(int cursor) {
    if (cursor == m_screenCursor)
        return;
    const bool overriding = m_screenCursor != crDefault;
    m_screenCursor = cursor;
    if (cursor == crDefault) {
        if (overriding)
            QGuiApplication::restoreOverrideCursor();
    } else if (overriding) {
        QGuiApplication::changeOverrideCursor(cursorShape(cursor));
    } else {
        QGuiApplication::setOverrideCursor(cursorShape(cursor));
    }
}

std::optional<std::string> QtWidgetSet::fileDialog(const FileDialogRequest& request) {
    std::optional<std::string> chosen;
    auto dialog = createFileDialog(request, QApplication::activeWindow());
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().front().toStdString();
    // Each Qt dialog makes icons of its own; Qt's pixmap cache would keep their scaled pictures,
    // never asked for again, up to its limit, so every run would leave memory behind.
    dialog.reset();
    QPixmapCache::clear();
    return chosen;
}

std::unique_ptr<WSPrinter> QtWidgetSet::createPrinter() {
    return std::make_unique<QtPrinter>();
}

bool QtWidgetSet::printDialog(TPrinter& printer) {
    QPrinter& qprinter = qprinterOf(printer);
    const bool toFile = qprinter.outputFormat() == QPrinter::PdfFormat;
    const QString fileName = qprinter.outputFileName();
    QPrintDialog dialog(&qprinter, QApplication::activeWindow());
    // A job of one page: no page ranges to offer; printing to a PDF file stays.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Qt's dialog starts from a printer of the printing system even when the last job went to a
    // PDF file, and offers the file entry, last in its list of printers, only once it shows: the
    // file and its name are chosen again then, so that the accepted choice stays.
    if (toFile)
        QTimer::singleShot(0, &dialog, [&dialog, fileName] {
            auto* const printers = dialog.findChild<QComboBox*>("printers");
            auto* const file = dialog.findChild<QLineEdit*>("filename");
            if (!printers || printers->count() == 0)
                return;
            printers->setCurrentIndex(printers->count() - 1);
            if (file && !fileName.isEmpty())
                file->setText(fileName);
        });
    return dialog.exec() == QDialog::Accepted;
}

int QtWidgetSet::messageBox(const MessageBoxRequest& request) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.flags & 0xF0) {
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
    TForm* main = Application ? Application->MainForm() : nullptr;
    if (!parent && main && widgetOf(*main)->isVisible())
        parent = widgetOf(*main);
    QMessageBox box(icon, QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::Ok, parent);
    box.exec();
    return IDOK;
}

std::unique_ptr<WSProgressWindow> QtWidgetSet::createProgressWindow(const std::string& caption,
                                                                    int total) {
    return qt::createProgressWindow(caption, total);
}

// Offered as the BMP file itself (image/bmp), as PNG (image/png) and as a picture for Qt
// programs. Read back from the BMP, a palettized bitmap stays one: its PNG keeps the colour table.
void QtWidgetSet::setClipboardBitmap(const std::vector<std::uint8_t>& bmpFile) {
    const QByteArray bmp(reinterpret_cast<const char*>(bmpFile.data()),
                         static_cast<qsizetype>(bmpFile.size()));
    const QImage image = QImage::fromData(bmp, "BMP");
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    image.save(&pngBuffer, "PNG");
    auto data = std::make_unique<QMimeData>();
    data->setImageData(image);
    data->setData("image/png", png);
    data->setData("image/bmp", bmp);
    // The clipboard owns the data from here on.
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
}

int QtWidgetSet::run() {
    return QApplication::exec();
}

void QtWidgetSet::quit(int exitCode) {
    QCoreApplication::exit(exitCode);
}

void QtWidgetSet::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtWidgetSet::handleMessage(std::chrono::milliseconds timeout) {
    // The timer's event ends the wait when nothing else comes first.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(std::max(timeout, std::chrono::milliseconds(0)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

std::chrono::milliseconds QtWidgetSet::pressAndHoldDelay() const {
    return std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

std::string QtWidgetSet::programName() const {
    return QFileInfo(QCoreApplication::applicationFilePath()).baseName().toStdString();
}

void QtWidgetSet::setApplicationTitle(const std::string& title) {
    QGuiApplication::setApplicationDisplayName(QString::fromStdString(title));
}

} // namespace vcl::qt
