// SPDX-License-Identifier: GPL-3.0-or-later
// Main menus and menu items, on the form's menu bar.
//
// A menu item owns its item of the widget set (with a menu of its own once it has items); the
// items of a menu are owned as components by the form like every other component, and a menu item
// lists them in order. "&" marks the accelerator letter, a caption of "-" makes a separator. A
// top-level item's OnClick runs when its menu is about to open, so it can rewrite its items first;
// Alt with the accelerator letter opens a top-level menu.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/Properties.h"
#include "platform/vcl/WidgetSet.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TForm;
class TMainMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    int ShortCut() const { return 0; }
    void SetShortCut(int) {}

    int Count() const { return static_cast<int>(m_items.size()); }
    TMenuItem* Items(int index) const { return m_items.at(index); }
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);
    TMenuItem* Parent() const { return m_parent; }
    bool IsSeparator() const { return m_caption == "-"; }

    void SetParentComponent(TComponent* parent) override;
    std::vector<TComponent*> GetChildren() const override;

    // Raises OnClick (what choosing the item, or opening its menu, does).
    void Click();

    TNotifyEvent OnClick;

    // The item as the widget set shows it, in the menu bar or its parent's menu.
    WSMenuItem& native() const { return *m_native; }

private:
    friend class TMainMenu;
    void rebuildMenu();
    void updateLook();
    void itemsChanged();

    std::string m_caption;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_visible = true;
    TMenuItem* m_parent = nullptr;
    TMainMenu* m_mainMenu = nullptr;
    std::vector<TMenuItem*> m_items;
    std::unique_ptr<WSMenuItem> m_native;
};

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

    // The top-level items.
    TMenuItem* Items() const { return m_items.get(); }
    std::vector<TComponent*> GetChildren() const override;

    // The form whose menu bar shows this menu, set by TForm::SetMenu.
    void attach(TForm* form);
    void itemsChanged();

private:
    std::unique_ptr<TMenuItem> m_items;
    TForm* m_form = nullptr;
};

} // namespace vcl
