// Stillpick: one main window for looking at AVI movies frame by frame. No command-line
// arguments, no settings.
#include "app/Unit1.h"

int main(int argc, char** argv) {
    vcl::ApplicationScope scope(argc, argv);
    TExtractWnd* ExtractWnd = nullptr;
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Stillpick 1");
    vcl::Application->CreateForm(ExtractWnd);
    return vcl::Application->Run();
}
