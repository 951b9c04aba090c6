// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/qt/ProgressWindow.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vcl::qt {

namespace {

// The dialog, which a cancel leaves on the screen: the job closes it once it has stopped.
class ProgressDialog final : public QDialog {
public:
    explicit ProgressDialog(QWidget* parent)
        : QDialog(parent) {}

    // Goes from false to true once and is never reset. The job has to ask for it through
    // QtProgressWindow::cancelled(); nothing here interrupts the job.
    bool cancelled = false;
    // These four are filled in by QtProgressWindow's constructor before the dialog is shown, and
    // reject() uses them without a check. Qt deletes them as children of the dialog.
    QLabel* count = nullptr;
    QLabel* timeLeft = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancel = nullptr;

    // Escape, the Cancel button and the window's close button all end here.
    void reject() override {
        // A second Escape or close changes nothing. QDialog::reject() is not called in either
        // case, as it would hide the dialog.
        if (cancelled)
            return;
        cancelled = true;
        timeLeft->setText("Cancelling...");
        cancel->setEnabled(false);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // An accepted close event would hide the window, so it is refused and counts as a cancel
        // instead.
        event->ignore();
        reject();
    }
};

class QtProgressWindow final : public WSProgressWindow {
public:
    QtProgressWindow(const std::string& caption, int total) {
        // Without an active window the main form is the parent; without either, the dialog has
        // none.
        QWidget* parent = QApplication::activeWindow();
        if (!parent && Application && Application->MainForm())
            parent = widgetOf(*Application->MainForm());
        m_dialog = std::make_unique<ProgressDialog>(parent);
        ProgressDialog& dialog = *m_dialog;
        dialog.setWindowTitle(QString::fromStdString(caption));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumWidth(360);
        auto* layout = new QVBoxLayout(&dialog);
        dialog.count = new QLabel(&dialog);
        dialog.bar = new QProgressBar(&dialog);
        // Qt shows a range of 0 to 0 as a busy bar with no end, so a total of 0 becomes a range of
        // 0 to 1.
        dialog.bar->setRange(0, std::max(total, 1));
        dialog.bar->setAccessibleName(QString::fromStdString(caption));
        dialog.timeLeft = new QLabel("Estimating the time left...", &dialog);
        dialog.cancel = new QPushButton("Cancel", &dialog);
        dialog.cancel->setDefault(true);
        // The slot is virtual, so the click reaches ProgressDialog::reject().
        QObject::connect(dialog.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        layout->addWidget(dialog.count);
        layout->addWidget(dialog.bar);
        layout->addWidget(dialog.timeLeft);
        layout->addWidget(dialog.cancel, 0, Qt::AlignRight);
        // Unlike exec(), this returns at once and lets the job go on, while the modality blocks
        // input to the other windows. A cancel is noticed only when events are processed during
        // the job.
        dialog.show();
        dialog.cancel->setFocus();
    }
    ~QtProgressWindow() override { m_dialog->hide(); }

    void setProgress(int done, const std::string& countText) override {
        m_dialog->count->setText(QString::fromStdString(countText));
        // Qt ignores a value outside the range: with a total of 10, a count of 11 leaves the bar
        // where it was, though the text above it still changes.
        m_dialog->bar->setValue(done);
    }
    void setTimeLeft(const std::string& text) override {
        m_dialog->timeLeft->setText(QString::fromStdString(text));
    }
    bool cancelled() const override { return m_dialog->cancelled; }

private:
    std::unique_ptr<ProgressDialog> m_dialog;
};

} // namespace

std::unique_ptr<WSProgressWindow> createProgressWindow(const std::string& caption, int total) {
    return std::make_unique<QtProgressWindow>(caption, total);
}

} // namespace vcl::qt
