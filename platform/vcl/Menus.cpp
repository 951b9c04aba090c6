#include "platform/vcl/Menus.h"

#include "platform/vcl/Forms.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vcl {

TMenuItem::TMenuItem(TComponent* owner)
    : TComponent(owner)
    , m_action(std::make_unique<QAction>()) {
    QObject::connect(m_action.get(), &QAction::triggered, [this] {
        // Qt toggles a checkable action when it is chosen; the check mark is the program's.
        m_action->setChecked(m_checked);
        // Items with a menu are opened, not chosen: their OnClick runs on aboutToShow.
        if (!m_menu)
            guarded([&] { Click(); });
    });
}

TMenuItem::~TMenuItem() {
    for (TMenuItem* item : m_items)
        item->m_parent = nullptr;
    if (m_parent)
        m_parent->Remove(this);
    m_action.reset();
    m_menu.reset();
}

void TMenuItem::SetCaption(const std::string& caption) {
    const bool wasSeparator = IsSeparator();
    m_caption = caption;
    updateAction();
    if (wasSeparator != IsSeparator() && m_parent)
        m_parent->itemsChanged();
}

void TMenuItem::SetChecked(bool checked) {
    m_checked = checked;
    updateAction();
}

void TMenuItem::SetEnabled(bool enabled) {
    m_enabled = enabled;
    updateAction();
}

void TMenuItem::SetVisible(bool visible) {
    m_visible = visible;
    updateAction();
}

void TMenuItem::updateAction() {
    // Only a checked item is checkable, so that unchecked items show no empty check box.
    // A separator with text would be drawn as a titled section.
    m_action->setText(IsSeparator() ? QString() : QString::fromStdString(m_caption));
    m_action->setSeparator(IsSeparator());
    m_action->setCheckable(m_checked);
    m_action->setChecked(m_checked);
    m_action->setEnabled(m_enabled);
    m_action->setVisible(m_visible);
}

void TMenuItem::Add(TMenuItem* item) {
    if (item->m_parent)
        item->m_parent->Remove(item);
    item->m_parent = this;
    m_items.push_back(item);
    itemsChanged();
}

void TMenuItem::Remove(TMenuItem* item) {
    std::erase(m_items, item);
    item->m_parent = nullptr;
    itemsChanged();
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
    else if (auto* menu = dynamic_cast<TMainMenu*>(parent))
        menu->Items()->Add(this);
}

std::vector<TComponent*> TMenuItem::GetChildren() const {
    return {m_items.begin(), m_items.end()};
}

void TMenuItem::Click() {
    if (OnClick)
        OnClick(this);
}

void TMenuItem::itemsChanged() {
    if (m_mainMenu)
        m_mainMenu->itemsChanged();
    else
        rebuildMenu();
}

void TMenuItem::rebuildMenu() {
    if (m_items.empty()) {
        if (m_menu) {
            m_action->setMenu(nullptr);
            m_menu.reset();
        }
        return;
    }
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        m_menu->setSeparatorsCollapsible(false);
        // A submenu's item is clicked when its menu opens, so that it can rewrite the items.
        QObject::connect(m_menu.get(), &QMenu::aboutToShow, [this] { guarded([&] { Click(); }); });
        m_action->setMenu(m_menu.get());
    }
    m_menu->clear();
    for (TMenuItem* item : m_items)
        m_menu->addAction(item->action());
}

TMainMenu::TMainMenu(TComponent* owner)
    : TComponent(owner)
    , m_items(std::make_unique<TMenuItem>(nullptr)) {
    m_items->m_mainMenu = this;
}

TMainMenu::~TMainMenu() {
    if (m_form)
        m_form->SetMenu(nullptr);
    m_items.reset();
}

std::vector<TComponent*> TMainMenu::GetChildren() const {
    return m_items->GetChildren();
}

void TMainMenu::attach(TForm* form, QMenuBar* bar) {
    m_form = form;
    m_bar = bar;
    itemsChanged();
}

void TMainMenu::itemsChanged() {
    if (!m_bar)
        return;
    m_bar->clear();
    for (TMenuItem* item : m_items->m_items)
        m_bar->addAction(item->action());
    if (m_form)
        m_form->menuChanged();
}

} // namespace vcl
