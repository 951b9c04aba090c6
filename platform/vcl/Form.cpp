#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/qt/QtMenuItem.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace vcl {

namespace {
constexpr int kCaptionHeight = 19;
constexpr int kMenuHeight = 19;
} // namespace

TForm::TForm(TComponent* owner)
    : TWinControl(owner) {
    widget()->setWindowFlag(Qt::Window);
    SetBounds(0, 0, 435, 300);
}

TForm::~TForm() {
    if (m_menu)
        m_menu->attach(nullptr);
}

void TForm::AfterConstruction() {
    TWinControl::AfterConstruction();
    if (OnCreate)
        OnCreate(this);
}

void TForm::BeforeDestruction() {
    if (!m_destroyRaised) {
        m_destroyRaised = true;
        if (OnDestroy)
            guarded([&] { OnDestroy(this); });
    }
    TWinControl::BeforeDestruction();
}

void TForm::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.Style &= ~WS_CHILD;
    params.Style |= WS_CAPTION;
    if (m_borderStyle == TFormBorderStyle::bsSizeable)
        params.Style |= WS_THICKFRAME;
    else if (m_borderStyle == TFormBorderStyle::bsDialog)
        params.ExStyle |= WS_EX_DLGMODALFRAME;
    else if (m_borderStyle == TFormBorderStyle::bsSingle)
        params.Style |= WS_BORDER;
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == m_borderStyle)
        return;
    // The client size stays; the outer size follows the new frame.
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    m_borderStyle = style;
    const QSize extent = nonClientExtent();
    SetBounds(Left(), Top(), cw + extent.width(), ch + extent.height());
    RecreateWnd();
}

QSize TForm::nonClientExtent() const {
    int frame = 0;
    switch (m_borderStyle) {
    case TFormBorderStyle::bsSizeable:
        frame = GetSystemMetrics(SM_CXFRAME);
        break;
    case TFormBorderStyle::bsDialog:
        frame = GetSystemMetrics(SM_CXDLGFRAME) + 1;
        break;
    case TFormBorderStyle::bsSingle:
        frame = GetSystemMetrics(SM_CXBORDER);
        break;
    case TFormBorderStyle::bsNone:
        break;
    }
    const int caption = m_borderStyle == TFormBorderStyle::bsNone ? 0 : kCaptionHeight;
    const int menu = m_menu ? kMenuHeight : 0;
    return {2 * frame, 2 * frame + caption + menu};
}

int TForm::menuBarHeight() const {
    auto* bar = widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    return m_menu && bar ? bar->sizeHint().height() : 0;
}

QPoint TForm::clientOffset() const {
    return {0, menuBarHeight()};
}

void TForm::applyGeometry() {
    if (m_syncingGeometry)
        return;
    QWidget* w = widget();
    const int bar = menuBarHeight();
    if (auto* menuBar = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        menuBar->setGeometry(0, 0, ClientWidth(), bar);
    m_syncingGeometry = true;
    w->resize(ClientWidth(), ClientHeight() + bar);
    if (m_placed || m_position == poDesigned)
        w->move(Left(), Top());
    m_syncingGeometry = false;
    placeChildren();
}

void TForm::SetMenu(TMainMenu* menu) {
    if (menu == m_menu)
        return;
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    if (m_menu)
        m_menu->attach(nullptr);
    delete widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    m_menu = menu;
    if (m_menu) {
        auto* bar = new QMenuBar(widget());
        bar->setNativeMenuBar(false);
        bar->show();
        m_menu->attach(this);
    }
    const QSize extent = nonClientExtent();
    SetBounds(Left(), Top(), cw + extent.width(), ch + extent.height());
    applyGeometry();
    Invalidate();
}

void TForm::menuChanged() {
    if (auto* bar = widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        bar->clear();
        for (int i = 0; m_menu && i < m_menu->Items()->Count(); ++i)
            bar->addAction(qt::actionOf(m_menu->Items()->Items(i)->native()));
    }
    applyGeometry();
}

void TForm::TextChanged() {
    widget()->setWindowTitle(QString::fromStdString(Caption()));
}

void TForm::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Brush()->SetStyle(TBrushStyle::bsSolid);
    Canvas()->FillRect(ClientRect());
    if (OnPaint)
        OnPaint(this);
}

void TForm::placeOnScreen() {
    if (m_placed)
        return;
    m_placed = true;
    if (m_position == poScreenCenter) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
        SetBounds(area.left() + (area.width() - Width()) / 2,
                  area.top() + (area.height() - Height()) / 2, Width(), Height());
    }
    widget()->move(Left(), Top());
}

void TForm::Show() {
    SetVisible(true);
    widget()->raise();
    widget()->activateWindow();
}

void TForm::SetVisible(bool visible) {
    if (!visible) {
        TWinControl::SetVisible(false);
        widget()->hide();
        return;
    }
    TWinControl::SetVisible(true);
    createHandleTree();
    if (!m_icon.Empty())
        widget()->setWindowIcon(QPixmap::fromImage(m_icon.image()));
    applyGeometry();
    placeOnScreen();
    widget()->show();
}

TWinControl* TForm::ActiveControl() const {
    if (auto* w = dynamic_cast<detail::ControlWidget*>(m_activeWidget.data()))
        return dynamic_cast<TWinControl*>(&w->control());
    return nullptr;
}

void TForm::focusMovedTo(TWinControl* control) {
    TWinControl* previous = ActiveControl();
    if (control == previous)
        return;
    m_activeWidget = control->widget();
    if (previous)
        guarded([&] { previous->DoExit(); });
    guarded([&] { control->DoEnter(); });
}

void TForm::forgetActiveControl(const TWinControl* control) {
    if (ActiveControl() == control)
        m_activeWidget = nullptr;
}

void TForm::Close() {
    const bool main = Application && Application->MainForm() == this;
    TCloseAction action = main ? caFree : caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    if (main) {
        Application->Terminate(0);
        return;
    }
    if (action == caHide || action == caFree)
        SetVisible(false);
}

bool TForm::widgetEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        // The form decides: Close() hides it or ends the application.
        event->ignore();
        Close();
        return true;
    case QEvent::Resize: {
        if (m_syncingGeometry)
            return false;
        const QSize size = widget()->size();
        const int cw = size.width();
        const int ch = size.height() - menuBarHeight();
        if (cw != ClientWidth() || ch != ClientHeight()) {
            const QSize extent = nonClientExtent();
            m_syncingGeometry = true;
            SetBounds(Left(), Top(), cw + extent.width(), ch + extent.height());
            m_syncingGeometry = false;
            if (auto* bar = widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
                bar->setGeometry(0, 0, cw, menuBarHeight());
        }
        return false;
    }
    case QEvent::Move:
        if (!m_syncingGeometry && widget()->isVisible()) {
            m_syncingGeometry = true;
            SetBounds(widget()->x(), widget()->y(), Width(), Height());
            m_syncingGeometry = false;
        }
        return false;
    case QEvent::WindowActivate:
        // The active window realises its palette first.
        if (HandleAllocated())
            Perform(WM_QUERYNEWPALETTE, 0, 0);
        if (OnActivate)
            OnActivate(this);
        return false;
    case QEvent::WindowDeactivate:
        if (OnDeactivate)
            OnDeactivate(this);
        return false;
    default:
        return false;
    }
}

} // namespace vcl
