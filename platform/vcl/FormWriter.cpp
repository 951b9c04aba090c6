// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/FormReader.h"

namespace vcl {

namespace {

// Turns a component tree into form text by writing each component's properties and then its
// children, all appended to one string passed down by reference. Each nesting level indents by two
// spaces, and a group extends the prefix, so member Color of group Font comes out as "Font.Color =
// ...".
void writeProperty(const TComponent& c, const PropertyInfo& p, const std::string& prefix,
                   const std::string& indent, std::string& out) {
    switch (p.kind) {
    case PropertyInfo::Kind::Value: {
        const std::optional<PropValue> value = p.read(c);
        // A property with no declared default is written whenever its read yields a value.
        if (!value || (p.defaultValue && *p.defaultValue == *value))
            return;
        out += indent + prefix + p.name + " = " + formatValue(*value) + "\n";
        return;
    }
    case PropertyInfo::Kind::Event: {
        const std::string handler = c.boundHandlerName(p.name);
        if (!handler.empty())
            out += indent + prefix + p.name + " = " + handler + "\n";
        return;
    }
    case PropertyInfo::Kind::Reference: {
        const std::optional<std::string> target = p.readReference(c);
        if (target && !target->empty())
            out += indent + prefix + p.name + " = " + *target + "\n";
        return;
    }
    case PropertyInfo::Kind::Group:
        // Passing this check doesn't guarantee output: each member still decides for itself, so a
        // group may add no lines.
        if (p.stored && !p.stored(c))
            return;
        for (const PropertyInfo& member : p.members)
            writeProperty(c, member, prefix + p.name + ".", indent, out);
        return;
    }
}

void writeObject(const TComponent& c, const std::string& indent, std::string& out) {
    out += indent + "object " + c.Name() + ": " + c.ClassName() + "\n";
    for (const PropertyInfo& p : c.metaClass().properties())
        writeProperty(c, p, "", indent + "  ", out);
    // Each child writes its own closing end before the next sibling starts, which keeps the
    // objects properly nested.
    for (const TComponent* child : c.GetChildren())
        writeObject(*child, indent + "  ", out);
    out += indent + "end\n";
}

} // namespace

std::string WriteComponent(const TComponent& component) {
    std::string out;
    writeObject(component, "", out);
    return out;
}

} // namespace vcl
