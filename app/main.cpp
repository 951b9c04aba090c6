// SPDX-License-Identifier: GPL-3.0-or-later
// Stillpick: one main window for looking at AVI movies frame by frame. The command line may name a
// movie to open once the window shows; the program reads no settings.
#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "platform/vcl/qt/QtWidgetSet.h"
#include "platform/vfw/ReturnMemory.h"

#include <csignal>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    // Under a file-size limit (ulimit -f) a write past it should fail with EFBIG, which every
    // save and export reports and cleans up after, rather than end the program unannounced.
    std::signal(SIGXFSZ, SIG_IGN);
    // Each closed movie gives its decoders' and pictures' memory back to the system.
    vfw::returnMemoryAsItIsFreed();
    const CommandLine command = parseCommandLine(argc, argv);
    switch (command.action) {
    case CommandLine::Action::Help:
        std::cout << usageText();
        return 0;
    case CommandLine::Action::Version:
        std::cout << versionText();
        return 0;
    case CommandLine::Action::Refuse:
        std::cerr << "stillpick: " << command.refusal << "\n"
                  << "Try 'stillpick --help' for more information.\n";
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    // Qt keeps the arguments it is given for the whole run.
    std::vector<std::string> toolkitArguments = command.toolkitArguments;
    std::vector<char*> toolkitArgv;
    for (std::string& argument : toolkitArguments)
        toolkitArgv.push_back(argument.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitArguments.size());

    vcl::ApplicationScope scope(
        std::make_unique<vcl::qt::QtWidgetSet>(toolkitArgc, toolkitArgv.data()));
    TExtractWnd* ExtractWnd = nullptr;
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Stillpick 1");
    vcl::Application->CreateForm(ExtractWnd);
    if (command.fileName)
        ExtractWnd->OpenWhenShown(*command.fileName);
    return vcl::Application->Run();
}
