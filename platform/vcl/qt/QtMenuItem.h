// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt widget set's menu item: a Qt action, with a Qt menu of its own once it has items. Qt
// toggles a checkable action when it is chosen; the check mark is the program's, so the item
// puts it back.
#pragma once

#include "platform/vcl/WidgetSet.h"

#include <QAction>
#include <QMenu>
#include <functional>
#include <memory>

namespace vcl::qt {

class QtMenuItem final : public WSMenuItem {
public:
    QtMenuItem(std::function<void()> chosen, std::function<void()> opening);
    ~QtMenuItem() override;

    void setLook(const MenuItemLook& look) override;
    void setItems(const std::vector<WSMenuItem*>& items) override;

    QAction* action() const { return m_action.get(); }
    // Null while the item has no items.
    QMenu* menu() const { return m_menu.get(); }

private:
    std::function<void()> m_chosen;
    std::function<void()> m_opening;
    bool m_checked = false;
    std::unique_ptr<QAction> m_action;
    std::unique_ptr<QMenu> m_menu;
};

// The Qt action and menu of a menu item of the Qt widget set.
QAction* actionOf(const WSMenuItem& item);
QMenu* menuOf(const WSMenuItem& item);

} // namespace vcl::qt
