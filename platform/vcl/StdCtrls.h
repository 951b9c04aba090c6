// SPDX-License-Identifier: GPL-3.0-or-later
// Labels.
#pragma once

#include "platform/vcl/Controls.h"

namespace vcl {

// A caption drawn on the parent: text in Font, background in Color unless Transparent, placed
// horizontally by Alignment from the top. With AutoSize the label takes the text's size. "&"
// marks an accelerator and is not shown ("&&" shows one "&").
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);

    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wordWrap);

    void Loaded() override;

    AccessibleRole accessibleRole() const override { return AccessibleRole::StaticText; }

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    bool transparentSurface() const override { return m_transparent; }

private:
    void adjustSize();

    TAlignment m_alignment = taLeftJustify;
    bool m_autoSize = true;
    bool m_transparent = false;
    bool m_wordWrap = false;
};

// The label that stands before `control` among its siblings, as a caption is read: the nearest
// one above it that overlaps it horizontally, or to its left overlapping it vertically; null when
// there is none.
const TLabel* LabelBefore(const TControl& control);

} // namespace vcl
