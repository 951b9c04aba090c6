#include "platform/vcl/Dialogs.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPrintDialog>
#include <QPrinter>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <cctype>
#include <filesystem>

namespace vcl {

std::vector<std::pair<std::string, std::vector<std::string>>>
parseFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::string current;
    for (const char ch : filter) {
        if (ch == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    parts.push_back(current);
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        out.emplace_back(parts[i], splitPatterns(parts[i + 1]));
    return out;
}

std::vector<std::string> splitPatterns(const std::string& list) {
    std::vector<std::string> patterns;
    std::string pattern;
    for (const char ch : list + ";") {
        if (ch == ';' || ch == ' ') {
            if (!pattern.empty())
                patterns.push_back(pattern);
            pattern.clear();
        } else {
            pattern += ch;
        }
    }
    return patterns;
}

bool isWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

bool matchesPattern(const std::string& fileName, const std::string& pattern) {
    // Wildcard matching with backtracking over the last '*'.
    std::size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    while (n < fileName.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], fileName[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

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

TOpenDialog::TOpenDialog(TComponent* owner)
    : TCommonDialog(owner) {}

std::unique_ptr<QFileDialog> TOpenDialog::createQtDialog(QWidget* parent) const {
    auto* proxy = new PatternProxy;
    auto dialog = std::make_unique<FileDialog>(parent, proxy);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(isSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Any name is accepted, as the library's dialogs do by default: a name that does not exist is
    // for the program to report.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!m_title.empty())
        dialog->setWindowTitle(QString::fromStdString(m_title));
    else
        dialog->setWindowTitle(isSave() ? "Save As" : "Open");

    const auto entries = parseFilter(m_filter);
    QStringList names;
    for (const auto& [name, patterns] : entries)
        names << entryText(name);
    if (!names.isEmpty()) {
        dialog->setNameFilters(names);
        const int index = std::clamp(m_filterIndex, 1, static_cast<int>(entries.size())) - 1;
        dialog->selectNameFilter(names[index]);
        proxy->setPatterns(entries[static_cast<std::size_t>(index)].second);
        QObject::connect(dialog.get(), &QFileDialog::filterSelected,
                         [proxy, names, entries](const QString& selected) {
                             const auto i = names.indexOf(selected);
                             if (i >= 0)
                                 proxy->setPatterns(entries[static_cast<std::size_t>(i)].second);
                         });
    }

    std::filesystem::path initial = m_initialDir;
    std::string name = m_fileName;
    if (const std::filesystem::path given(m_fileName); given.has_parent_path()) {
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
    if (!m_defaultExt.empty())
        dialog->setDefaultSuffix(QString::fromStdString(m_defaultExt));
    return dialog;
}

bool TOpenDialog::Execute() {
    std::optional<std::string> chosen;
    if (DialogResponder* responder = dialogResponder()) {
        chosen = responder->fileDialog(
            {isSave(), m_title, m_filter, m_filterIndex, m_fileName, m_initialDir, m_defaultExt});
    } else {
        auto dialog = createQtDialog(QApplication::activeWindow());
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().front().toStdString();
        // Each Qt dialog makes icons of its own; Qt's pixmap cache would keep their scaled
        // pictures, never asked for again, up to its limit, so every run would leave memory behind.
        dialog.reset();
        QPixmapCache::clear();
    }
    if (!chosen)
        return false;
    std::string name = *chosen;
    if (!m_defaultExt.empty() && !name.empty() && std::filesystem::path(name).extension().empty())
        name += "." + m_defaultExt;
    m_fileName = name;
    return true;
}

bool TPrintDialog::Execute() {
    if (DialogResponder* responder = dialogResponder())
        return responder->printDialog();
    if (!Printer)
        return false;
    QPrinter& printer = Printer->qprinter();
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    const QString fileName = printer.outputFileName();
    QPrintDialog dialog(&printer, QApplication::activeWindow());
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

void ShowMessage(const std::string& message) {
    const std::string caption = Application ? Application->Title() : std::string();
    if (Application)
        Application->MessageBox(message, caption, MB_OK);
}

int MessageDlg(const std::string& message, TMsgDlgType type) {
    UINT icon = 0;
    switch (type) {
    case mtWarning:
        icon = MB_ICONEXCLAMATION;
        break;
    case mtError:
        icon = MB_ICONSTOP;
        break;
    case mtInformation:
        icon = MB_ICONASTERISK;
        break;
    case mtConfirmation:
        icon = MB_ICONQUESTION;
        break;
    case mtCustom:
        break;
    }
    if (Application)
        Application->MessageBox(message, Application->Title(), MB_OK | icon);
    return mrOk;
}

} // namespace vcl
