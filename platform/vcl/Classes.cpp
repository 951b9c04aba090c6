// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Classes.h"

#include "platform/vcl/Properties.h"

#include <algorithm>
#include <cctype>

namespace vcl {

void TObject::Free() {
    // Virtual calls still reach the most derived class here, which they no longer do once
    // destructors run. The object must come from new, because the next step deletes it.
    BeforeDestruction();
    delete this;
}

TComponent::TComponent(TComponent* owner) {
    if (owner)
        owner->insertComponent(this);
}

TComponent::~TComponent() {
    // Owned components go first, last created first; each removes itself from the list.
    while (!m_components.empty()) {
        // The last entry is fetched afresh each round because the child's destructor calls
        // removeComponent on this owner, which shortens the list and so ends the loop. Children
        // created as A, B, C go as C, B, A.
        TComponent* last = m_components.back();
        last->BeforeDestruction();
        delete last;
    }
    if (m_owner)
        m_owner->removeComponent(this);
}

void TComponent::SetName(const std::string& name) {
    m_name = name;
}

namespace {
bool sameName(std::string_view a, std::string_view b) {
    // The length test comes first because std::equal reads as many characters from b as a has. The
    // casts keep characters above 127 from reaching tolower as negative values, which it does not
    // accept.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Unnamed components have an empty name, so an empty search would otherwise match the first of
    // them. Only directly owned components are searched, and among equal names the earliest
    // created wins.
    if (name.empty())
        return nullptr;
    for (TComponent* c : m_components)
        if (sameName(c->Name(), name))
            return c;
    return nullptr;
}

const ComponentClass& TComponent::classInfo() {
    static const ComponentClass info("TComponent", nullptr, {});
    return info;
}

const ComponentClass& TComponent::metaClass() const {
    return classInfo();
}

const std::string& TComponent::ClassName() const {
    // metaClass is virtual, so the name is that of the most derived class that overrides it.
    return metaClass().name();
}

// Each event has at most one entry: binding it again replaces the handler name in place and keeps
// the order of first binding.
void TComponent::setBoundHandlerName(const std::string& event, const std::string& handler) {
    for (auto& [e, h] : m_boundHandlers)
        if (e == event) {
            h = handler;
            return;
        }
    m_boundHandlers.emplace_back(event, handler);
}

std::string TComponent::boundHandlerName(const std::string& event) const {
    for (const auto& [e, h] : m_boundHandlers)
        if (e == event)
            return h;
    // An event that was never bound gives an empty string.
    return {};
}

void TComponent::storeInertProperty(const std::string& name, std::any value) {
    for (auto& [n, v] : m_inertProperties)
        if (n == name) {
            v = std::move(value);
            return;
        }
    m_inertProperties.emplace_back(name, std::move(value));
}

// The pointer leads into the vector, so storing a property under a new name may invalidate it.
// Null means that nothing was stored under this name.
const std::any* TComponent::inertProperty(const std::string& name) const {
    for (const auto& [n, v] : m_inertProperties)
        if (n == name)
            return &v;
    return nullptr;
}

void TComponent::insertComponent(TComponent* component) {
    component->m_owner = this;
    m_components.push_back(component);
}

void TComponent::removeComponent(TComponent* component) {
    // Erasing by value does nothing if the component is not in the list.
    std::erase(m_components, component);
    component->m_owner = nullptr;
}

} // namespace vcl
