// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/FormReader.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace vcl {

// Builds a component tree from the text form of a form description and ties it to the program's
// fields and event handlers. A recursive-descent parser walks the text once with a single cursor,
// creating each child, binding its field and then reading its properties and its own children.
// References between components are collected on the way and resolved when the whole tree exists,
// since they may name a component that comes later. Only then are missing fields reported and the
// components told that loading is over. Errors are thrown as EReadError.
const std::any* FormBindings::findHandler(std::string_view name) const {
    const auto it = m_handlers.find(name);
    return it == m_handlers.end() ? nullptr : &it->second;
}

// A component whose name has no registered field is passed over; not every component needs one.
void FormBindings::bindField(const std::string& name, TComponent* component) const {
    const auto it = m_fields.find(name);
    if (it != m_fields.end())
        it->second(component);
}

// Returns the registered fields that `read` does not name, which would otherwise stay unset in the
// program.
std::vector<std::string> FormBindings::unboundFields(const std::vector<std::string>& read) const {
    std::vector<std::string> missing;
    for (const auto& [name, bind] : m_fields)
        if (std::find(read.begin(), read.end(), name) == read.end())
            missing.push_back(name);
    return missing;
}

namespace {

// Serves one read: the cursor, the pending references and the names seen are never reset. It holds
// a view of the text and a reference to the bindings, so both must outlive it.
class Parser {
public:
    Parser(std::string_view text, const FormBindings& bindings)
        : m_text(text)
        , m_bindings(bindings) {}

    // Reads "object Name: Class ... end" into a root that already exists. The root must start with
    // "object"; "inherited" is accepted for children only.
    void readRoot(TComponent& root) {
        m_root = &root;
        expectWord("object");
        const std::string name = identifier();
        if (peek() == ':') {
            ++m_pos;
            identifier(); // the form's own class: the root already exists
        }
        if (!name.empty())
            root.SetName(name);
        std::vector<TComponent*> loaded;
        readBody(root, loaded);
        skipSpace();
        // The cursor must have reached the end, so a second object or stray text after the root's
        // "end" is an error.
        if (m_pos != m_text.size())
            fail("Text after the end of the form");
        // The components are all created and named by now, so a reference may point forward as
        // well as back. Its error names the component and property but no line, as the cursor is
        // already at the end.
        for (const auto& fixup : m_references) {
            TComponent* target = m_root->FindComponent(fixup.target);
            if (!target)
                throw EReadError("Unknown component " + fixup.target + " for property " +
                                 fixup.property->name);
            fixup.property->writeReference(*fixup.component, target);
        }
        const std::vector<std::string> missing = m_bindings.unboundFields(m_names);
        if (!missing.empty())
            throw EReadError("Component " + missing.front() + " is missing from the form");
        // `loaded` lists parents before their children, so going backwards finishes children
        // first. For Panel1 holding Button1, followed by Memo1, the order is Memo1, Button1,
        // Panel1 and then the root.
        for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
            (*it)->Loaded();
        root.Loaded();
    }

private:
    // A reference property whose target is still only a name; readRoot() writes it after the tree
    // is complete.
    struct Fixup {
        TComponent* component;
        const PropertyInfo* property;
        std::string target;
    };

    // The line is one more than the number of newlines before the cursor. Callers that have read
    // past the fault move m_pos back first, so that the right line is reported.
    [[noreturn]] void fail(const std::string& what) const {
        int line = 1;
        for (std::size_t i = 0; i < m_pos && i < m_text.size(); ++i)
            line += m_text[i] == '\n';
        throw EReadError(what + " on line " + std::to_string(line));
    }

    void skipSpace() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }

    // Skips blanks and line ends and returns the next character without taking it, or '\0' at the
    // end of the text. Afterwards m_pos stands on that character, which the value readers rely on.
    char peek() {
        skipSpace();
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }

    static bool identChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    }

    std::string identifier() {
        skipSpace();
        const std::size_t start = m_pos;
        // Dots belong to the name, so a property such as "Font.Name" is read as one identifier.
        // When nothing fits, the result is empty and callers decide whether that is an error.
        while (m_pos < m_text.size() && (identChar(m_text[m_pos]) || m_text[m_pos] == '.'))
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }

    // Tests for a whole word without taking it: "end" does not match the start of "endless". Upper
    // and lower case differ.
    bool atWord(std::string_view word) {
        skipSpace();
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        const std::size_t end = m_pos + word.size();
        return end >= m_text.size() || !identChar(m_text[end]);
    }

    void expectWord(std::string_view word) {
        if (!atWord(word))
            fail("Expected " + std::string(word));
        m_pos += word.size();
    }

    void expect(char c) {
        if (peek() != c)
            fail(std::string("Expected '") + c + "'");
        ++m_pos;
    }

    // Reads properties and children, in any mixture, up to the matching "end". BeginLoading()
    // comes before the first property is written; the matching Loaded() waits until readRoot() has
    // the whole tree.
    void readBody(TComponent& component, std::vector<TComponent*>& loaded) {
        component.BeginLoading();
        while (true) {
            if (atWord("end")) {
                m_pos += 3;
                return;
            }
            if (atWord("object") || atWord("inherited")) {
                readChild(component, loaded);
                continue;
            }
            // Without this check a missing "end" would be reported as a missing property name.
            if (peek() == '\0')
                fail("Unexpected end of the form");
            readProperty(component);
        }
    }

    void readChild(TComponent& parent, std::vector<TComponent*>& loaded) {
        // The lengths of "object" and "inherited"; readBody() has already made sure that one of
        // them is here.
        m_pos += atWord("object") ? 6 : 9;
        std::string name = identifier();
        std::string className;
        if (peek() == ':') {
            ++m_pos;
            className = identifier();
        } else {
            // A single identifier without a colon is the class, and the component stays unnamed:
            // it gets no field.
            className = name;
            name.clear();
        }
        const ComponentClass* cls = FindClass(className);
        if (!cls)
            fail("Class " + className + " not found");
        // Children at every depth are created with the root, not with `parent`, so that readRoot()
        // can look up references in the root alone. The parent is set separately below.
        TComponent* child = cls->create(m_root);
        child->SetName(name);
        loaded.push_back(child);
        child->SetParentComponent(&parent);
        if (!name.empty()) {
            m_names.push_back(name);
            m_bindings.bindField(name, child);
        }
        // The name, parent and field are set before the body is read, so they are in place when
        // the properties are written.
        readBody(*child, loaded);
    }

    void readProperty(TComponent& component) {
        // The start of the property, kept because the value may run over several lines and the
        // cursor ends up behind it.
        const std::size_t at = m_pos;
        const std::string name = identifier();
        if (name.empty())
            fail("Expected a property name");
        expect('=');
        // The value is read before the property is looked up, so a malformed value is reported
        // ahead of an unknown property.
        const PropValue value = readValue();
        const PropertyInfo* property = component.metaClass().findProperty(name);
        if (!property) {
            m_pos = at;
            fail("Property " + name + " does not exist in " + component.ClassName());
        }
        switch (property->kind) {
        case PropertyInfo::Kind::Value:
            try {
                // Only an EReadError from the setter gets the value and line added; other
                // exceptions pass through unchanged.
                property->write(component, value);
            } catch (const EReadError& error) {
                // The setter knows the property; the reader knows the value and the line.
                m_pos = at;
                fail(std::string(error.what()) + ": " + formatValue(value));
            }
            break;
        case PropertyInfo::Kind::Event: {
            const auto* ident = std::get_if<Ident>(&value);
            if (!ident)
                fail("Expected a handler name for " + name);
            // The handler must have been registered under exactly this name; an unknown one stops
            // the read instead of leaving the event empty.
            const std::any* handler = m_bindings.findHandler(ident->name);
            if (!handler)
                fail("Handler " + ident->name + " not found");
            property->bind(component, *handler);
            component.setBoundHandlerName(name, ident->name);
            break;
        }
        case PropertyInfo::Kind::Reference: {
            const auto* ident = std::get_if<Ident>(&value);
            if (!ident)
                fail("Expected a component name for " + name);
            // Only the name is stored, as the target may not have been created yet.
            m_references.push_back({&component, property, ident->name});
            break;
        }
        case PropertyInfo::Kind::Group:
            fail("Property " + name + " is an object");
        }
    }

    // The first character decides the kind of value. A bare word such as True becomes an Ident,
    // whose meaning is left to the property that receives it.
    PropValue readValue() {
        const char c = peek();
        if (c == '\'' || c == '#')
            return readString();
        if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c)) || c == '$')
            return readNumber();
        if (c == '[')
            return readSet();
        if (c == '{')
            return readBinary();
        if (c == '(' || c == '<')
            fail("Lists are not supported here");
        const std::string ident = identifier();
        if (ident.empty())
            fail("Expected a value");
        return Ident{ident};
    }

    // Takes an optional sign, then '$' for hexadecimal: "$FF" gives 255 and "-$10" gives -16. A
    // magnitude too large for 64 signed bits is an invalid number.
    PropValue readNumber() {
        bool negative = false;
        if (m_text[m_pos] == '-' || m_text[m_pos] == '+') {
            negative = m_text[m_pos] == '-';
            ++m_pos;
        }
        int base = 10;
        if (m_pos < m_text.size() && m_text[m_pos] == '$') {
            base = 16;
            ++m_pos;
        }
        std::int64_t value = 0;
        const char* first = m_text.data() + m_pos;
        const auto [end, error] =
            std::from_chars(first, m_text.data() + m_text.size(), value, base);
        if (error != std::errc() || end == first)
            fail("Invalid number");
        m_pos += static_cast<std::size_t>(end - first);
        // Without this check "1.5" would be read as 1, and ".5" would be taken for the next
        // property name.
        if (m_pos < m_text.size() && m_text[m_pos] == '.')
            fail("Floating-point values are not supported");
        return negative ? -value : value;
    }

    // Joins quoted pieces and character codes into one string: 'A'#66 + 'C' gives ABC. Since
    // peek() skips line ends, pieces on successive lines join even without a '+'.
    PropValue readString() {
        std::string out;
        while (true) {
            const char c = peek();
            if (c == '\'') {
                ++m_pos;
                while (true) {
                    // A quoted piece must close on its own line; stopping at the line end keeps
                    // the reported line right.
                    if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                        fail("Unterminated string");
                    if (m_text[m_pos] == '\'') {
                        // Two quotes in a row stand for one quote in the text, so 'It''s' gives
                        // It's; a single one closes the piece.
                        if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
                            out += '\'';
                            m_pos += 2;
                            continue;
                        }
                        ++m_pos;
                        break;
                    }
                    out += m_text[m_pos++];
                }
            } else if (c == '#') {
                ++m_pos;
                int code = 0;
                const char* first = m_text.data() + m_pos;
                const auto [end, error] =
                    std::from_chars(first, m_text.data() + m_text.size(), code);
                // A code becomes one byte of the string, hence the limit of 255.
                if (error != std::errc() || end == first || code < 0 || code > 255)
                    fail("Invalid character code");
                m_pos += static_cast<std::size_t>(end - first);
                out += static_cast<char>(code);
            } else if (c == '+') {
                // A continuation must be followed by more string.
                const std::size_t at = m_pos++;
                const char next = peek();
                if (next != '\'' && next != '#') {
                    // Back to the '+', so that the error names its line and not that of whatever
                    // follows.
                    m_pos = at;
                    fail("Expected a string after '+'");
                }
            } else {
                return out;
            }
        }
    }

    // Reads names separated by commas; "[]" gives an empty set. The names are kept as written and
    // are not checked here.
    PropValue readSet() {
        expect('[');
        ValueSet set;
        while (peek() != ']') {
            const std::string item = identifier();
            if (item.empty())
                fail("Expected a set element");
            set.items.push_back(item);
            if (peek() == ',')
                ++m_pos;
            else if (peek() != ']')
                fail("Expected ',' or ']'");
        }
        ++m_pos;
        return set;
    }

    PropValue readBinary() {
        expect('{');
        BinaryData data;
        // The first digit of a pair waiting for its second; -1 means that none is waiting.
        int high = -1;
        while (true) {
            // Blanks and line ends may stand anywhere, even between the two digits of a byte.
            skipSpace();
            if (m_pos >= m_text.size())
                fail("Unterminated binary data");
            const char c = m_text[m_pos++];
            if (c == '}')
                break;
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                              : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                                          : -1;
            if (digit < 0)
                fail("Invalid binary data");
            if (high < 0) {
                high = digit;
            } else {
                // For "4D" the pair is 4 and 13, which gives 4 * 16 + 13 = 77.
                data.bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
                high = -1;
            }
        }
        // A digit still waiting at the closing brace has no partner, so the data is rejected
        // rather than cut short.
        if (high >= 0)
            fail("Odd number of hex digits");
        return data;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    const FormBindings& m_bindings;
    TComponent* m_root = nullptr;
    std::vector<Fixup> m_references;
    // The names of the children read, compared with the registered fields at the end; the root's
    // own name is not among them.
    std::vector<std::string> m_names;
};

} // namespace

// Uses a new parser for each call. When it throws, `root` keeps the properties and children read
// so far, so the caller should not go on using it as a loaded form.
void ReadComponent(TComponent& root, std::string_view text, const FormBindings& bindings) {
    Parser(text, bindings).readRoot(root);
}

} // namespace vcl
