#include "platform/vcl/ProgressDialog.h"

#include "platform/vcl/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace vcl {

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The dialog, which a cancel leaves on the screen: the job closes it once it has stopped.
class ProgressWindow final : public QDialog {
public:
    explicit ProgressWindow(QWidget* parent)
        : QDialog(parent) {}

    bool cancelled = false;
    QLabel* count = nullptr;
    QLabel* timeLeft = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancel = nullptr;

    // Escape, the Cancel button and the window's close button all end here.
    void reject() override {
        if (cancelled)
            return;
        cancelled = true;
        timeLeft->setText("Cancelling...");
        cancel->setEnabled(false);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        reject();
    }
};

std::string plural(long long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

} // namespace

std::string TimeLeftText(milliseconds Left) {
    const long long seconds = std::max<long long>(1, (Left.count() + 999) / 1000);
    std::string text;
    if (seconds < 60)
        text = plural(seconds, "second");
    else if (seconds < 3600)
        text = plural(seconds / 60, "minute") + " " + plural(seconds % 60, "second");
    else
        text = plural(seconds / 3600, "hour") + " " + plural(seconds / 60 % 60, "minute");
    return "About " + text + " left";
}

struct TProgressDialog::Window {
    std::unique_ptr<ProgressWindow> dialog;
    std::string doneText;
    int total = 0;
    Clock::time_point started = Clock::now();
    Clock::time_point shown{};
};

TProgressDialog::TProgressDialog(const std::string& Caption, const std::string& DoneText, int Total)
    : m_window(std::make_unique<Window>()) {
    m_window->doneText = DoneText;
    m_window->total = std::max(Total, 0);
    QWidget* parent = QApplication::activeWindow();
    if (!parent && Application && Application->MainForm())
        parent = Application->MainForm()->widget();
    auto dialog = std::make_unique<ProgressWindow>(parent);
    dialog->setWindowTitle(QString::fromStdString(Caption));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(dialog.get());
    dialog->count = new QLabel(dialog.get());
    dialog->bar = new QProgressBar(dialog.get());
    dialog->bar->setRange(0, std::max(m_window->total, 1));
    dialog->bar->setAccessibleName(QString::fromStdString(Caption));
    dialog->timeLeft = new QLabel("Estimating the time left...", dialog.get());
    dialog->cancel = new QPushButton("Cancel", dialog.get());
    dialog->cancel->setDefault(true);
    QObject::connect(dialog->cancel, &QPushButton::clicked, dialog.get(), &QDialog::reject);
    layout->addWidget(dialog->count);
    layout->addWidget(dialog->bar);
    layout->addWidget(dialog->timeLeft);
    layout->addWidget(dialog->cancel, 0, Qt::AlignRight);
    m_window->dialog = std::move(dialog);
    SetProgress(0);
    m_window->dialog->show();
    m_window->dialog->cancel->setFocus();
    ProcessMessages();
}

TProgressDialog::~TProgressDialog() {
    m_window->dialog->hide();
}

void TProgressDialog::SetProgress(int Done) {
    Window& w = *m_window;
    Done = std::clamp(Done, 0, w.total);
    // A label's text costs a layout pass: a few a second are what an eye reads.
    const Clock::time_point now = Clock::now();
    if (Done != 0 && Done != w.total && now - w.shown < milliseconds(100))
        return;
    w.shown = now;
    w.dialog->count->setText(QString::fromStdString(std::to_string(Done) + " of " +
                                                    std::to_string(w.total) + " " + w.doneText));
    w.dialog->bar->setValue(Done);
    if (Done > 0 && !w.dialog->cancelled) {
        const auto elapsed = std::chrono::duration_cast<milliseconds>(now - w.started);
        const milliseconds left(elapsed.count() * (w.total - Done) / Done);
        w.dialog->timeLeft->setText(QString::fromStdString(TimeLeftText(left)));
    }
}

bool TProgressDialog::Cancelled() const {
    return m_window->dialog->cancelled;
}

void TProgressDialog::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TProgressDialog::WaitMessage(milliseconds Timeout) {
    // The timer's event ends the wait when nothing else comes first.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(std::max(Timeout, milliseconds(0)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TProgressDialog::Wake() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
}

} // namespace vcl
