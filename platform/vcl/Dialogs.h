// SPDX-License-Identifier: GPL-3.0-or-later
// The open, save and print dialog components and the plain message boxes, run by the widget set.
//
// Filters use the "Name|pattern[;pattern]|..." form; patterns match regardless of case, so
// "*.AVI" lists movie.avi. A wildcard file name ("*.BMP") filters the list the same way.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/Properties.h"

#include <string>
#include <utility>
#include <vector>

namespace vcl {

class TCommonDialog : public TComponent {
public:
    using TComponent::TComponent;
    virtual bool Execute() = 0;
};

class TOpenDialog : public TCommonDialog {
public:
    explicit TOpenDialog(TComponent* owner);

    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

    const std::string& Filter() const { return m_filter; }
    void SetFilter(const std::string& filter) { m_filter = filter; }
    int FilterIndex() const { return m_filterIndex; }
    void SetFilterIndex(int index) { m_filterIndex = index; }
    const std::string& FileName() const { return m_fileName; }
    void SetFileName(const std::string& name) { m_fileName = name; }
    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    const std::string& DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const std::string& ext) { m_defaultExt = ext; }
    const std::string& InitialDir() const { return m_initialDir; }
    void SetInitialDir(const std::string& dir) { m_initialDir = dir; }

    // Runs the dialog; true when the user chose a file, which FileName then holds (with
    // DefaultExt appended when the name has no extension).
    bool Execute() override;

protected:
    virtual bool isSave() const { return false; }

private:
    std::string m_filter;
    int m_filterIndex = 1;
    std::string m_fileName;
    std::string m_title;
    std::string m_defaultExt;
    std::string m_initialDir;
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();

protected:
    bool isSave() const override { return true; }
};

// The print dialog, on the global printer object: the printer and settings accepted stay there
// for the next print.
class TPrintDialog : public TCommonDialog {
public:
    using TCommonDialog::TCommonDialog;
    const ComponentClass& metaClass() const override;
    static const ComponentClass& classInfo();
    bool Execute() override;
};

// A filter string split into (name, patterns) pairs.
std::vector<std::pair<std::string, std::vector<std::string>>>
parseFilter(const std::string& filter);
// The patterns of a list such as "*.bmp;*.dib" (separated by semicolons or blanks).
std::vector<std::string> splitPatterns(const std::string& list);
// Whether `name` holds a wildcard (* or ?), which makes it a filter rather than a file name.
bool isWildcard(const std::string& name);
// Whether `fileName` matches a wildcard pattern (* and ?), ignoring case.
bool matchesPattern(const std::string& fileName, const std::string& pattern);

// A modal box with one OK button, captioned with the application title.
void ShowMessage(const std::string& message);

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using enum TMsgDlgType;
// A modal box with one OK button and the type's icon, captioned with the application title;
// returns mrOk.
int MessageDlg(const std::string& message, TMsgDlgType type);
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

} // namespace vcl
