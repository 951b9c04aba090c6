// SPDX-License-Identifier: GPL-3.0-or-later
// The drop tests' drag source: a window titled "Drag source" at the top left corner of the screen.
// A press of the left button in it starts a drag of the files named on the command line, offered
// as a file manager offers them (their URLs and their paths as text, to copy or to move, copying
// by default). While the window under the pointer would take a copy, its title is "Drag source:
// copy". It stays three seconds after the drop, as the target fetches the dropped data only then,
// and exits with 0 when the drop took a copy, 1 when it moved them or took nothing.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource final : public QWidget {
public:
    explicit DragSource(QStringList files)
        : m_files(std::move(files)) {
        setWindowTitle("Drag source");
        setGeometry(0, 0, 100, 100);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : m_files)
            urls.push_back(QUrl::fromLocalFile(file));
        data->setUrls(urls);
        data->setText(m_files.join('\n'));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        QObject::connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
            setWindowTitle(action == Qt::CopyAction ? "Drag source: copy" : "Drag source");
        });
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        QTimer::singleShot(3000,
                           [done] { QCoreApplication::exit(done == Qt::CopyAction ? 0 : 1); });
    }

private:
    QStringList m_files;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList files = QApplication::arguments();
    files.removeFirst();
    DragSource source(files);
    source.show();
    return QApplication::exec();
}
