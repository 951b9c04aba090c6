// SPDX-License-Identifier: GPL-3.0-or-later
// What each executable that links e2esupport states for itself, from its own build definitions:
// the program its tests start and the folder where they save pictures to be looked at. The build
// tree's tests start the program of the build tree, the packaging tests the installed one.
#pragma once

namespace e2e {

const char* programUnderTest();
const char* pictureFolder();

} // namespace e2e
