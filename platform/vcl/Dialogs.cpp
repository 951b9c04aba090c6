// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Dialogs.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/WidgetSet.h"

#include <cctype>
#include <filesystem>

namespace vcl {

// Runs the modal dialogs through the widget set or the Application object, and provides the text
// helpers for filters. A filter string is cut at its bars into names and pattern lists, each list
// is cut into patterns, and a pattern is compared with one file name at a time. A file dialog
// passes its stored fields on and changes its file name only when the user accepts.
std::vector<std::pair<std::string, std::vector<std::string>>>
parseFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::string current;
    for (const char ch : filter) {
        if (ch == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    parts.push_back(current);
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    // A part without a partner is dropped: "A|*.a|" gives three parts, and the empty third makes
    // no pair. An empty filter gives no pairs.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        out.emplace_back(parts[i], splitPatterns(parts[i + 1]));
    return out;
}

std::vector<std::string> splitPatterns(const std::string& list) {
    std::vector<std::string> patterns;
    std::string pattern;
    // The added semicolon ends the last pattern inside the loop; runs of separators yield no empty
    // patterns.
    for (const char ch : list + ";") {
        if (ch == ';' || ch == ' ') {
            if (!pattern.empty())
                patterns.push_back(pattern);
            pattern.clear();
        } else {
            pattern += ch;
        }
    }
    return patterns;
}

bool isWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

bool matchesPattern(const std::string& fileName, const std::string& pattern) {
    // Wildcard matching with backtracking over the last '*'.
    std::size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    while (n < fileName.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], fileName[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            // The last '*' takes one more character and matching resumes after it. For "aab" and
            // "*ab", 'b' fails against the second 'a' place, so n goes back to 1 and "ab" then
            // matches.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

TOpenDialog::TOpenDialog(TComponent* owner)
    : TCommonDialog(owner) {}

bool TOpenDialog::Execute() {
    const std::optional<std::string> chosen = widgetSet().fileDialog(
        {isSave(), m_title, m_filter, m_filterIndex, m_fileName, m_initialDir, m_defaultExt});
    if (!chosen)
        return false;
    std::string name = *chosen;
    // With "bmp", "photo" becomes "photo.bmp" while "photo.v2" stays; the dot is added here, so
    // DefaultExt is held without one.
    if (!m_defaultExt.empty() && !name.empty() && std::filesystem::path(name).extension().empty())
        name += "." + m_defaultExt;
    m_fileName = name;
    return true;
}

bool TPrintDialog::Execute() {
    // Without a printer object this counts as Cancel and no dialog is shown.
    return Printer && widgetSet().printDialog(*Printer);
}

void ShowMessage(const std::string& message) {
    const std::string caption = Application ? Application->Title() : std::string();
    if (Application)
        Application->MessageBox(message, caption, MB_OK);
}

int MessageDlg(const std::string& message, TMsgDlgType type) {
    UINT icon = 0;
    switch (type) {
    case mtWarning:
        icon = MB_ICONEXCLAMATION;
        break;
    case mtError:
        icon = MB_ICONSTOP;
        break;
    case mtInformation:
        icon = MB_ICONASTERISK;
        break;
    case mtConfirmation:
        icon = MB_ICONQUESTION;
        break;
    case mtCustom:
        break;
    }
    // Without an Application no box appears, yet the result is still mrOk.
    if (Application)
        Application->MessageBox(message, Application->Title(), MB_OK | icon);
    return mrOk;
}

} // namespace vcl
