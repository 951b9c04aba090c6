// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/qt/QtFileDrops.h"

#include "platform/vcl/Controls.h"
#include "platform/win/shellapi.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace vcl::qt {
namespace {

// The local files among what is dragged, as the file system names them.
std::vector<std::string> localFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return files;
}

// Watches the drags over one control's widget. Qt brings a drop on a child that takes none to
// the nearest parent that does, as a dropped file reaches the nearest window that accepts files.
// The files are copied, never moved: the drag's source keeps them.
class FileDropFilter final : public QObject {
public:
    FileDropFilter(TControl& control, QWidget* widget)
        : QObject(widget)
        , m_control(control) {
        setObjectName(name);
    }

    static constexpr const char* name = "stillpick-file-drop-target";

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (takes(*drag))
                accept(*drag);
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!takes(*drop)) {
                drop->ignore();
                return true;
            }
            // Posted, as the drop is over for its source only once this returns.
            const HDROP files = win::makeDrop(localFiles(drop->mimeData()));
            if (files != HDROP{} && PostMessage(m_control.windowHandle(), WM_DROPFILES,
                                                static_cast<WPARAM>(files), 0)) {
                accept(*drop);
            } else {
                DragFinish(files);
                drop->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool takes(const QDropEvent& event) const {
        return m_control.Enabled() && (event.possibleActions() & Qt::CopyAction) &&
               !localFiles(event.mimeData()).empty();
    }

    static void accept(QDropEvent& event) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
    }

    TControl& m_control;
};

} // namespace

void acceptFileDrops(QtWindow& window, bool accept) {
    QWidget* widget = &window;
    TControl& control = window.control();
    auto* filter =
        widget->findChild<FileDropFilter*>(FileDropFilter::name, Qt::FindDirectChildrenOnly);
    if (accept && !filter)
        widget->installEventFilter(new FileDropFilter(control, widget));
    else if (!accept && filter)
        delete filter;
    widget->setAcceptDrops(accept);
}

} // namespace vcl::qt
