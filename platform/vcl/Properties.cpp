// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Properties.h"

#include "platform/vcl/Graphics.h"

#include <cctype>
#include <map>
#include <stdexcept>

namespace vcl {

// Writes property values as form-file text, checks and converts values read back, and maps class
// names to component descriptions. The converters in the property namespace throw EReadError with
// the property's name when a value holds the wrong alternative or an unknown identifier, so a
// setter is called only after the check has passed. Descriptions enter the registry as bare
// pointers, the library's own ones during the first FindClass, and a registered description must
// therefore stay alive for as long as lookups can return it.
void registerLibraryClasses(); // PublishedClasses.cpp

namespace {

std::string quoted(const std::string& text) {
    // Printable runs go in quotes, other bytes as #codes.
    std::string out;
    bool inQuotes = false;
    // Tracks whether a quote is open, so a line break inside text comes out as 'a'#13#10'b'. Bytes
    // from 128 up count as printable, which keeps UTF-8 sequences whole.
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 32 && byte != 127) {
            if (!inQuotes) {
                out += '\'';
                inQuotes = true;
            }
            out += ch;
            if (ch == '\'')
                out += '\'';
        } else {
            if (inQuotes) {
                out += '\'';
                inQuotes = false;
            }
            out += '#' + std::to_string(byte);
        }
    }
    if (inQuotes)
        out += '\'';
    return out.empty() ? "''" : out;
}

struct Registry {
    std::map<std::string, const ComponentClass*, std::less<>> classes;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

std::string formatValue(const PropValue& value) {
    struct Visitor {
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(const std::string& v) const { return quoted(v); }
        std::string operator()(const Ident& v) const { return v.name; }
        std::string operator()(const ValueSet& v) const {
            std::string out = "[";
            for (std::size_t i = 0; i < v.items.size(); ++i)
                out += (i ? ", " : "") + v.items[i];
            return out + "]";
        }
        std::string operator()(const BinaryData& v) const {
            static const char* digits = "0123456789ABCDEF";
            std::string out = "{";
            for (std::size_t i = 0; i < v.bytes.size(); ++i) {
                // True at index 0 as well, so the digits start on a line of their own; an empty
                // array gives just {}.
                if (i % 32 == 0)
                    out += "\n  ";
                out += digits[v.bytes[i] >> 4];
                out += digits[v.bytes[i] & 15];
            }
            return out + "}";
        }
    };
    return std::visit(Visitor{}, value);
}

ComponentClass::ComponentClass(std::string name, Factory create,
                               std::vector<PropertyInfo> properties)
    : m_name(std::move(name))
    , m_create(std::move(create))
    , m_properties(std::move(properties)) {}

const PropertyInfo* ComponentClass::findProperty(std::string_view name) const {
    // Only the first dot splits: Font.Color gives head Font and member Color, while a name without
    // a dot can return the group itself. The pointer leads into this object's own list.
    const auto dot = name.find('.');
    const std::string_view head = name.substr(0, dot);
    for (const PropertyInfo& p : m_properties) {
        if (p.name != head)
            continue;
        if (dot == std::string_view::npos)
            return &p;
        const std::string_view member = name.substr(dot + 1);
        for (const PropertyInfo& m : p.members)
            if (m.name == member)
                return &m;
        return nullptr;
    }
    return nullptr;
}

TComponent* ComponentClass::create(TComponent* owner) const {
    if (!m_create)
        throw EReadError("Cannot create an instance of " + m_name);
    return m_create(owner);
}

std::vector<PropertyInfo> inheritProperties(const ComponentClass& base,
                                            std::initializer_list<std::string_view> names) {
    std::vector<PropertyInfo> out;
    for (const std::string_view name : names) {
        const PropertyInfo* p = base.findProperty(name);
        if (!p)
            throw std::logic_error(base.name() + " publishes no property " + std::string(name));
        // The copy keeps the default and the functions, which take the component as an argument
        // and so also serve a derived class.
        out.push_back(*p);
    }
    return out;
}

std::vector<PropertyInfo> inheritProperties(const ComponentClass& base) {
    return base.properties();
}

void RegisterClass(const ComponentClass& componentClass) {
    // A second registration under the same name replaces the first.
    registry().classes[componentClass.name()] = &componentClass;
}

const ComponentClass* FindClass(std::string_view name) {
    // The static's initializer runs once, at the first lookup. registerLibraryClasses must not
    // call FindClass, since re-entering this initialization is undefined behaviour.
    static const bool libraryRegistered = [] {
        registerLibraryClasses();
        return true;
    }();
    (void)libraryRegistered;
    auto& classes = registry().classes;
    const auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second;
}

namespace property {

namespace {
[[noreturn]] void invalid(std::string_view property) {
    throw EReadError("Invalid property value for " + std::string(property));
}
} // namespace

std::int64_t toInteger(const PropValue& value, std::string_view property) {
    if (const auto* v = std::get_if<std::int64_t>(&value))
        return *v;
    invalid(property);
}

bool toBool(const PropValue& value, std::string_view property) {
    if (const auto* v = std::get_if<Ident>(&value)) {
        if (v->name == "True")
            return true;
        if (v->name == "False")
            return false;
    }
    invalid(property);
}

std::string toString(const PropValue& value, std::string_view property) {
    if (const auto* v = std::get_if<std::string>(&value))
        return *v;
    invalid(property);
}

int toEnum(const PropValue& value, EnumNames names, std::string_view property) {
    // The index found is the enumerator's value: taCenter, third in its table, becomes 2. Matching
    // is case-sensitive.
    if (const auto* v = std::get_if<Ident>(&value))
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == v->name)
                return static_cast<int>(i);
    invalid(property);
}

std::int32_t toColor(const PropValue& value, std::string_view property) {
    // 2147483653 does not fit in a signed 32-bit integer and wraps to -2147483643, which has the
    // same low 32 bits.
    if (const auto* v = std::get_if<std::int64_t>(&value))
        return static_cast<std::int32_t>(*v);
    if (const auto* v = std::get_if<Ident>(&value))
        if (const auto c = colorFromName(v->name))
            return *c;
    invalid(property);
}

PropValue fromColor(std::int32_t color) {
    if (const auto name = colorName(color))
        return Ident{*name};
    return std::int64_t{color};
}

PropertyInfo placeholder(std::string name, std::optional<PropValue> def) {
    PropertyInfo p;
    p.name = name;
    // The lambda keeps its own copy of def, so def can be moved from below. any_cast throws if the
    // stored any holds something other than a PropValue.
    p.read = [name, def](const TComponent& c) -> std::optional<PropValue> {
        if (const std::any* v = c.inertProperty(name))
            return std::any_cast<PropValue>(*v);
        return def;
    };
    p.write = [name](TComponent& c, const PropValue& v) {
        c.storeInertProperty(name, v);
    };
    p.defaultValue = std::move(def);
    return p;
}

PropertyInfo group(std::string name, std::vector<PropertyInfo> members,
                   std::function<bool(const TComponent&)> stored) {
    // The group gets no read or write of its own; its members receive the whole component and
    // reach the sub-object themselves.
    PropertyInfo p;
    p.name = std::move(name);
    p.kind = PropertyInfo::Kind::Group;
    p.members = std::move(members);
    p.stored = std::move(stored);
    return p;
}

} // namespace property
} // namespace vcl
