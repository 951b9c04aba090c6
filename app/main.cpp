// Stillpick: one main window for looking at AVI movies frame by frame. No command-line
// arguments, no settings.
#include "app/Unit1.h"

#include <csignal>

int main(int argc, char** argv) {
    // Under a file-size limit (ulimit -f) a write past it should fail with EFBIG, which every
    // save and export reports and cleans up after, rather than end the program unannounced.
    std::signal(SIGXFSZ, SIG_IGN);
    vcl::ApplicationScope scope(argc, argv);
    TExtractWnd* ExtractWnd = nullptr;
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Stillpick 1");
    vcl::Application->CreateForm(ExtractWnd);
    return vcl::Application->Run();
}
