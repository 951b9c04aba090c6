// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Abbtn.h"

#include "controls/PublishedAlign.h"

using namespace vcl;

// Built once, on the first call: the inner lambda runs on the spot, takes over TBitBtn's published
// properties and adds Align at the end.
const ComponentClass& TABitbtn::classInfo() {
    static const ComponentClass info(
        "TABitbtn", [](TComponent* owner) { return new TABitbtn(owner); },
        [] {
            std::vector<PropertyInfo> properties = inheritProperties(TBitBtn::classInfo());
            properties.push_back(publishedAlign());
            return properties;
        }());
    return info;
}

// Virtual, so a button held through a base pointer still yields the list with Align.
const ComponentClass& TABitbtn::metaClass() const {
    return classInfo();
}
