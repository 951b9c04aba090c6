// SPDX-License-Identifier: GPL-3.0-or-later
// Published properties and the class registry: what a form file may store for a component.
//
// Each component class describes itself by a `ComponentClass`: its name, a factory that creates
// an instance for an owner, and its published properties in order. A property knows how to read
// its value for writing (nothing when it is not to be stored) and how to assign a stored value
// through the component's own setter. A property equal to its declared default is not stored.
// The registry maps class names to descriptions; the library's own classes are registered from
// the start, others with RegisterClass. User-interface thread only.
#pragma once

#include "platform/vcl/Classes.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vcl {

// Values as a form file writes them.
struct Ident {
    std::string name;
    bool operator==(const Ident&) const = default;
};
struct ValueSet {
    std::vector<std::string> items;
    bool operator==(const ValueSet&) const = default;
};
struct BinaryData {
    std::vector<std::uint8_t> bytes;
    bool operator==(const BinaryData&) const = default;
};
using PropValue = std::variant<std::int64_t, std::string, Ident, ValueSet, BinaryData>;

// Text of a value as a form file writes it (12, 'it''s', clGray, [fsBold], { 0A1B }).
std::string formatValue(const PropValue& value);

struct PropertyInfo {
    enum class Kind { Value, Event, Reference, Group };

    std::string name;
    Kind kind = Kind::Value;
    // Value: the current value; nullopt means there is nothing to store.
    std::function<std::optional<PropValue>(const TComponent&)> read;
    // Value: assigns a stored value through the setter; throws EReadError for a wrong value.
    std::function<void(TComponent&, const PropValue&)> write;
    // Event: binds a handler from the form's table (a std::any holding the event's exact type).
    std::function<void(TComponent&, const std::any&)> bind;
    // Reference: the referenced component's name for writing, and the assignment on reading.
    std::function<std::optional<std::string>(const TComponent&)> readReference;
    std::function<void(TComponent&, TComponent*)> writeReference;
    // Group (an object property such as Font): its sub-properties, stored when `stored` says so.
    std::vector<PropertyInfo> members;
    std::function<bool(const TComponent&)> stored;

    std::optional<PropValue> defaultValue;
};

class ComponentClass {
public:
    using Factory = std::function<TComponent*(TComponent* owner)>;

    ComponentClass(std::string name, Factory create, std::vector<PropertyInfo> properties);

    const std::string& name() const { return m_name; }
    const std::vector<PropertyInfo>& properties() const { return m_properties; }
    // A property by name, or a member of a group by "Group.Member"; null when not published.
    const PropertyInfo* findProperty(std::string_view name) const;
    // A new instance owned by `owner`; throws EReadError for a class that cannot be created.
    TComponent* create(TComponent* owner) const;

private:
    std::string m_name;
    Factory m_create;
    std::vector<PropertyInfo> m_properties;
};

// Copies the named properties of `base`, in the order given; throws std::logic_error for a name
// that `base` does not publish.
std::vector<PropertyInfo> inheritProperties(const ComponentClass& base,
                                            std::initializer_list<std::string_view> names);
// All properties of `base`, in its order.
std::vector<PropertyInfo> inheritProperties(const ComponentClass& base);

void RegisterClass(const ComponentClass& componentClass);
// The registered class of that name, or null.
const ComponentClass* FindClass(std::string_view name);

// Identifier names of an enumeration, indexed by the enumerator's value.
using EnumNames = std::span<const std::string_view>;

namespace property {

std::int64_t toInteger(const PropValue& value, std::string_view property);
bool toBool(const PropValue& value, std::string_view property);
std::string toString(const PropValue& value, std::string_view property);
int toEnum(const PropValue& value, EnumNames names, std::string_view property);
std::int32_t toColor(const PropValue& value, std::string_view property);
PropValue fromColor(std::int32_t color);

template <class C>
const C& as(const TComponent& c) {
    return dynamic_cast<const C&>(c);
}
template <class C>
C& as(TComponent& c) {
    return dynamic_cast<C&>(c);
}

// The helpers take the getter and setter as member function pointers of C or of a base of C.
template <class C, class Get, class Set>
PropertyInfo integer(std::string name, Get get, Set set, std::optional<std::int64_t> def) {
    using T = std::decay_t<std::invoke_result_t<Get, const C&>>;
    PropertyInfo p;
    p.name = name;
    p.read = [get](const TComponent& c) -> std::optional<PropValue> {
        return static_cast<std::int64_t>(std::invoke(get, as<C>(c)));
    };
    p.write = [set, name](TComponent& c, const PropValue& v) {
        std::invoke(set, as<C>(c), static_cast<T>(toInteger(v, name)));
    };
    if (def)
        p.defaultValue = *def;
    return p;
}

template <class C, class Get, class Set>
PropertyInfo boolean(std::string name, Get get, Set set, std::optional<bool> def) {
    PropertyInfo p;
    p.name = name;
    p.read = [get](const TComponent& c) -> std::optional<PropValue> {
        return Ident{std::invoke(get, as<C>(c)) ? "True" : "False"};
    };
    p.write = [set, name](TComponent& c, const PropValue& v) {
        std::invoke(set, as<C>(c), toBool(v, name));
    };
    if (def)
        p.defaultValue = Ident{*def ? "True" : "False"};
    return p;
}

template <class C, class Get, class Set>
PropertyInfo string(std::string name, Get get, Set set,
                    std::optional<std::string> def = std::nullopt) {
    PropertyInfo p;
    p.name = name;
    p.read = [get](const TComponent& c) -> std::optional<PropValue> {
        return std::string(std::invoke(get, as<C>(c)));
    };
    p.write = [set, name](TComponent& c, const PropValue& v) {
        std::invoke(set, as<C>(c), toString(v, name));
    };
    if (def)
        p.defaultValue = *def;
    return p;
}

template <class C, class E, class Get, class Set>
PropertyInfo enumeration(std::string name, Get get, Set set, EnumNames names,
                         std::optional<E> def) {
    PropertyInfo p;
    p.name = name;
    p.read = [get, names](const TComponent& c) -> std::optional<PropValue> {
        return Ident{std::string(names[static_cast<std::size_t>(std::invoke(get, as<C>(c)))])};
    };
    p.write = [set, names, name](TComponent& c, const PropValue& v) {
        std::invoke(set, as<C>(c), static_cast<E>(toEnum(v, names, name)));
    };
    if (def)
        p.defaultValue = Ident{std::string(names[static_cast<std::size_t>(*def)])};
    return p;
}

template <class C, class Get, class Set>
PropertyInfo color(std::string name, Get get, Set set, std::optional<std::int32_t> def) {
    PropertyInfo p;
    p.name = name;
    p.read = [get](const TComponent& c) -> std::optional<PropValue> {
        return fromColor(std::invoke(get, as<C>(c)));
    };
    p.write = [set, name](TComponent& c, const PropValue& v) {
        std::invoke(set, as<C>(c), toColor(v, name));
    };
    if (def)
        p.defaultValue = fromColor(*def);
    return p;
}

// An event member (a std::function) bound by handler name.
template <class C, class Ev>
PropertyInfo event(std::string name, Ev C::*member) {
    // C is the class that declares the member; components of derived classes bind as well.
    PropertyInfo p;
    p.name = name;
    p.kind = PropertyInfo::Kind::Event;
    p.bind = [member, name](TComponent& c, const std::any& handler) {
        const Ev* h = std::any_cast<Ev>(&handler);
        if (!h)
            throw EReadError("Handler bound to " + name + " has the wrong type");
        as<C>(c).*member = *h;
    };
    return p;
}

template <class C, class T, class Get, class Set>
PropertyInfo reference(std::string name, Get get, Set set) {
    PropertyInfo p;
    p.name = name;
    p.kind = PropertyInfo::Kind::Reference;
    p.readReference = [get](const TComponent& c) -> std::optional<std::string> {
        const T* target = std::invoke(get, as<C>(c));
        if (!target)
            return std::nullopt;
        return target->Name();
    };
    p.writeReference = [set, name](TComponent& c, TComponent* target) {
        T* typed = dynamic_cast<T*>(target);
        if (target && !typed)
            throw EReadError("Invalid component for property " + name);
        std::invoke(set, as<C>(c), typed);
    };
    return p;
}

// A property that a class publishes but that has no effect here: reads back its declared
// default (or the last value assigned) and stores nothing when unchanged.
PropertyInfo placeholder(std::string name, std::optional<PropValue> def);

PropertyInfo group(std::string name, std::vector<PropertyInfo> members,
                   std::function<bool(const TComponent&)> stored);

} // namespace property
} // namespace vcl
