// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/qt/QtMenuItem.h"

namespace vcl::qt {

QtMenuItem::QtMenuItem(std::function<void()> chosen, std::function<void()> opening)
    : m_chosen(std::move(chosen))
    , m_opening(std::move(opening))
    , m_action(std::make_unique<QAction>()) {
    QObject::connect(m_action.get(), &QAction::triggered, [this] {
        m_action->setChecked(m_checked);
        // Items with a menu are opened, not chosen.
        if (!m_menu)
            m_chosen();
    });
}

QtMenuItem::~QtMenuItem() {
    m_action.reset();
    m_menu.reset();
}

void QtMenuItem::setLook(const MenuItemLook& look) {
    // Only a checked item is checkable, so that unchecked items show no empty check box. A
    // separator with text would be drawn as a titled section.
    m_checked = look.checked;
    m_action->setText(look.separator ? QString() : QString::fromStdString(look.caption));
    m_action->setSeparator(look.separator);
    m_action->setCheckable(look.checked);
    m_action->setChecked(look.checked);
    m_action->setEnabled(look.enabled);
    m_action->setVisible(look.visible);
}

void QtMenuItem::setItems(const std::vector<WSMenuItem*>& items) {
    if (items.empty()) {
        if (m_menu) {
            m_action->setMenu(nullptr);
            m_menu.reset();
        }
        return;
    }
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        m_menu->setSeparatorsCollapsible(false);
        QObject::connect(m_menu.get(), &QMenu::aboutToShow, [this] { m_opening(); });
        m_action->setMenu(m_menu.get());
    }
    m_menu->clear();
    for (const WSMenuItem* item : items)
        m_menu->addAction(actionOf(*item));
}

QAction* actionOf(const WSMenuItem& item) {
    return static_cast<const QtMenuItem&>(item).action();
}

QMenu* menuOf(const WSMenuItem& item) {
    return static_cast<const QtMenuItem&>(item).menu();
}

} // namespace vcl::qt
