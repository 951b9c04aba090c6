// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/qt/FileDialog.h"

#include "platform/vcl/Dialogs.h"

#include <QEvent>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <filesystem>

namespace vcl::qt {

namespace {

// Shows directories and the files that match the current patterns, ignoring case.
class PatternProxy final : public QSortFilterProxyModel {
public:
    void setPatterns(std::vector<std::string> patterns) {
        m_patterns = std::move(patterns);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!model)
            return true;
        const QModelIndex index = model->index(row, 0, parent);
        if (model->isDir(index) || m_patterns.empty())
            return true;
        const std::string name = model->fileName(index).toStdString();
        for (const std::string& pattern : m_patterns)
            if (matchesPattern(name, pattern))
                return true;
        return false;
    }

private:
    std::vector<std::string> m_patterns;
};

// Qt's dialog, except that a wildcard in the file-name box is a filter to list by, not a name to
// accept: confirming "*.BMP" lists the bitmaps (in any letter case) and the dialog stays open.
class FileDialog final : public QFileDialog {
public:
    FileDialog(QWidget* parent, PatternProxy* proxy)
        : QFileDialog(parent)
        , m_proxy(proxy) {
        setProxyModel(proxy);
    }

    void accept() override {
        auto* nameBox = findChild<QLineEdit*>("fileNameEdit");
        const std::string typed = nameBox ? nameBox->text().trimmed().toStdString() : std::string();
        if (!isWildcard(typed)) {
            QFileDialog::accept();
            return;
        }
        // "takes/*.bmp" also goes to the folder named before the wildcard.
        const std::filesystem::path path(typed);
        if (path.has_parent_path()) {
            const QString folder = QString::fromStdString(path.parent_path().string());
            setDirectory(directory().absoluteFilePath(folder));
            nameBox->setText(QString::fromStdString(path.filename().string()));
        }
        m_proxy->setPatterns(splitPatterns(path.filename().string()));
        nameBox->selectAll();
    }

private:
    PatternProxy* m_proxy;
};

// Runs `shown` once the watched widget has been shown and has set its focus.
class ShowWatcher final : public QObject {
public:
    explicit ShowWatcher(std::function<void()> shown)
        : m_shown(std::move(shown)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(watched, m_shown, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> m_shown;
};

// Qt's filter text for one entry. Qt would read the name's own "(*.X)" as a case-sensitive
// pattern list; the entry gets "(*)", which the dialog hides, and the proxy does the matching.
QString entryText(const std::string& name) {
    return QString::fromStdString(name) + " (*)";
}

// Once the dialog shows, the name it offers is selected, so that typing replaces it.
void selectNameOnShow(QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!edit)
        return;
    auto* watcher = new ShowWatcher([edit] { edit->selectAll(); });
    watcher->setParent(&dialog);
    dialog.installEventFilter(watcher);
}

} // namespace

std::unique_ptr<QFileDialog> createFileDialog(const FileDialogRequest& request, QWidget* parent) {
    auto* proxy = new PatternProxy;
    auto dialog = std::make_unique<FileDialog>(parent, proxy);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Any name is accepted, as the library's dialogs do by default: a name that does not exist is
    // for the program to report.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.title.empty())
        dialog->setWindowTitle(QString::fromStdString(request.title));
    else
        dialog->setWindowTitle(request.save ? "Save As" : "Open");

    const auto entries = parseFilter(request.filter);
    QStringList names;
    for (const auto& [name, patterns] : entries)
        names << entryText(name);
    if (!names.isEmpty()) {
        dialog->setNameFilters(names);
        const int index = std::clamp(request.filterIndex, 1, static_cast<int>(entries.size())) - 1;
        dialog->selectNameFilter(names[index]);
        proxy->setPatterns(entries[static_cast<std::size_t>(index)].second);
        QObject::connect(dialog.get(), &QFileDialog::filterSelected,
                         [proxy, names, entries](const QString& selected) {
                             const auto i = names.indexOf(selected);
                             if (i >= 0)
                                 proxy->setPatterns(entries[static_cast<std::size_t>(i)].second);
                         });
    }

    std::filesystem::path initial = request.initialDir;
    std::string name = request.fileName;
    if (const std::filesystem::path given(request.fileName); given.has_parent_path()) {
        if (initial.empty())
            initial = given.parent_path();
        name = given.filename().string();
    }
    if (!initial.empty())
        dialog->setDirectory(QString::fromStdString(initial.string()));
    // The offered name is selected, so that typing replaces it; a wildcard name stands in the
    // name box as the filter the dialog starts with.
    if (!name.empty()) {
        dialog->selectFile(QString::fromStdString(name));
        selectNameOnShow(*dialog);
    }
    if (isWildcard(name))
        proxy->setPatterns(splitPatterns(name));
    if (!request.defaultExt.empty())
        dialog->setDefaultSuffix(QString::fromStdString(request.defaultExt));
    return dialog;
}

} // namespace vcl::qt
