// SPDX-License-Identifier: GPL-3.0-or-later
// The presenter that draws into a window of the toolkit: pictures are converted on the thread that
// hands them over and drawn, stretched to the destination, into the window's device context on the
// user-interface thread, through the desktop's posted calls (the way of PostMessage, and so of the
// device's notifications). One picture waits at most; while a range plays, the last one drawn is
// kept so that a new window or destination shows it again at once.
#pragma once

#include "platform/mci/Presenter.h"

#include <memory>

namespace mci {

std::unique_ptr<Presenter> makeWindowPresenter();

} // namespace mci
