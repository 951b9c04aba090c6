// The movie state: opening a file into the form's fields and releasing it again.
#include "app/Unit1.h"

bool TExtractWnd::OpenMovie(const std::string&) {
    return false;
}

void TExtractWnd::ReleaseMovie() {}
