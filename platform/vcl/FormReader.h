// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing components in the text form format:
//
//   object Name: TClass
//     Property = value            integers, 'strings' ('' for a quote, #13#10 for codes, +
//     Group.Member = value        continuation), identifiers (clGray, alTop, True), sets
//     object Child: TClass ...    [fsBold], binary { 0A1B... }
//     end
//   end
//
// The reader creates each nested object by class name from the registry with the root as owner,
// assigns its stored properties through their setters before any window exists, places it under
// the enclosing object (a control into its parent, a menu item into its menu), binds handler
// names to the handlers the form supplies, and resolves references to other components once
// everything is read. Errors raise EReadError with the line number.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/Properties.h"

#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vcl {

// What the form supplies: its event handlers by name (each a std::any holding the handler in
// the event's exact type, e.g. TNotifyEvent) and the fields that the named components go into.
class FormBindings {
public:
    template <class Event>
    void handler(const std::string& name, Event event) {
        m_handlers[name] = std::any(std::move(event));
    }
    template <class T>
    void field(const std::string& name, T*& field) {
        m_fields[name] = [&field, name](TComponent* c) {
            field = dynamic_cast<T*>(c);
            if (!field)
                throw EReadError("Component " + name + " has the wrong class");
        };
    }

    const std::any* findHandler(std::string_view name) const;
    void bindField(const std::string& name, TComponent* component) const;
    // Names of fields that no component of the form filled.
    std::vector<std::string> unboundFields(const std::vector<std::string>& read) const;

private:
    std::map<std::string, std::any, std::less<>> m_handlers;
    std::map<std::string, std::function<void(TComponent*)>, std::less<>> m_fields;
};

// Reads `text` into `root` (the form, or any component): the outer object's properties go to
// `root` itself, nested objects become components owned by it.
void ReadComponent(TComponent& root, std::string_view text, const FormBindings& bindings = {});

// The text form of `component` and the components nested under it (GetChildren). Properties
// equal to their declared default are left out, as are unassigned events and null references.
std::string WriteComponent(const TComponent& component);

} // namespace vcl
