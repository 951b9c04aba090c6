// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Aspedit.h"

#include "controls/PublishedAlign.h"

using namespace vcl;

// The list is made on the first call and kept: TSpinEdit's published properties first, then Align.
// Later calls return the same object.
const ComponentClass& TASpinEdit::classInfo() {
    static const ComponentClass info(
        "TASpinEdit", [](TComponent* owner) { return new TASpinEdit(owner); },
        [] {
            std::vector<PropertyInfo> properties = inheritProperties(TSpinEdit::classInfo());
            properties.push_back(publishedAlign());
            return properties;
        }());
    return info;
}

// Gives code that holds just a base pointer this class's own list.
const ComponentClass& TASpinEdit::metaClass() const {
    return classInfo();
}
