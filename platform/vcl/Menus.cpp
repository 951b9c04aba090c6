// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Menus.h"

#include "platform/vcl/Forms.h"

namespace vcl {

// An item with a menu is opened, not chosen: its OnClick runs when the menu is about to show, so
// that it can rewrite the items first.
TMenuItem::TMenuItem(TComponent* owner)
    : TComponent(owner)
    , m_native(widgetSet().createMenuItem([this] { guarded([&] { Click(); }); },
                                          [this] { guarded([&] { Click(); }); })) {}

// Unlinks the item from its children and its parent before its native item is freed. The children
// are not deleted here; they live on without a parent.
TMenuItem::~TMenuItem() {
    // A child destroyed later looks at its parent pointer in this same destructor, so it must not
    // find this item there.
    for (TMenuItem* item : m_items)
        item->m_parent = nullptr;
    if (m_parent)
        m_parent->Remove(this);
    // Freed only after Remove, whose itemsChanged reads the native items of the siblings that
    // remain and no longer lists this one.
    m_native.reset();
}

void TMenuItem::SetCaption(const std::string& caption) {
    const bool wasSeparator = IsSeparator();
    m_caption = caption;
    updateLook();
    // Going from "-" to "Open", or back, changes the kind of item, so the parent's menu is built
    // again; other captions need only the new look.
    if (wasSeparator != IsSeparator() && m_parent)
        m_parent->itemsChanged();
}

void TMenuItem::SetChecked(bool checked) {
    m_checked = checked;
    updateLook();
}

void TMenuItem::SetEnabled(bool enabled) {
    m_enabled = enabled;
    updateLook();
}

void TMenuItem::SetVisible(bool visible) {
    m_visible = visible;
    updateLook();
}

void TMenuItem::updateLook() {
    m_native->setLook({m_caption, IsSeparator(), m_checked, m_enabled, m_visible});
}

void TMenuItem::Add(TMenuItem* item) {
    // Leaving the old parent first keeps an item in one list at a time. Adding it again to the
    // same parent moves it to the end.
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
    // Only the hidden root item of a TMainMenu has this pointer. Its children form the menu bar,
    // which the form rebuilds; other items refill their own native menu.
    if (m_mainMenu)
        m_mainMenu->itemsChanged();
    else
        rebuildMenu();
}

void TMenuItem::rebuildMenu() {
    std::vector<WSMenuItem*> items;
    for (TMenuItem* item : m_items)
        items.push_back(item->m_native.get());
    m_native->setItems(items);
}

TMainMenu::TMainMenu(TComponent* owner)
    : TComponent(owner)
    , m_items(std::make_unique<TMenuItem>(nullptr)) {
    m_items->m_mainMenu = this;
}

TMainMenu::~TMainMenu() {
    // The form is told to drop the menu while the root item still exists. Freeing the root then
    // unlinks the top-level items without deleting them.
    if (m_form)
        m_form->SetMenu(nullptr);
    m_items.reset();
}

std::vector<TComponent*> TMainMenu::GetChildren() const {
    return m_items->GetChildren();
}

void TMainMenu::attach(TForm* form) {
    m_form = form;
    itemsChanged();
}

void TMainMenu::itemsChanged() {
    if (m_form)
        m_form->menuChanged();
}

} // namespace vcl
