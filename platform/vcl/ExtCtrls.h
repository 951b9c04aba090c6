// SPDX-License-Identifier: GPL-3.0-or-later
// Panels and the timer.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/WidgetSet.h"

#include <memory>

namespace vcl {

enum class TPanelBevel { bvNone, bvLowered, bvRaised };
using enum TPanelBevel;
extern const EnumNames panelBevelNames;

enum class TBorderStyle { bsNone, bsSingle };
extern const EnumNames borderStyleNames;

// A panel: background in Color, an outer and an inner bevel of BevelWidth with BorderWidth
// between them, an optional single border (WS_BORDER), and its caption placed by Alignment.
// Children are aligned inside the border width and the bevels.
class TCustomPanel : public TWinControl {
public:
    explicit TCustomPanel(TComponent* owner);

    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TPanelBevel BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TPanelBevel bevel);
    TPanelBevel BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TPanelBevel bevel);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

    AccessibleRole accessibleRole() const override { return AccessibleRole::Grouping; }

protected:
    void CreateParams(TCreateParams& params) override;
    void AdjustClientRect(TRect& rect) const override;
    void Paint() override;

private:
    TAlignment m_alignment = taCenter;
    TPanelBevel m_bevelInner = bvNone;
    TPanelBevel m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    TBorderStyle m_borderStyle = TBorderStyle::bsNone;
    bool m_locked = false;
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();
};

// Raises OnTimer every Interval milliseconds while Enabled and Interval > 0.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return m_interval; }
    void SetInterval(unsigned interval);

    TNotifyEvent OnTimer;

private:
    void update();

    bool m_enabled = true;
    unsigned m_interval = 1000;
    std::unique_ptr<WSTimer> m_timer;
};

} // namespace vcl
