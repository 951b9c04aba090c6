// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a seed of the fuzzer to the path it is given: the small OpenDML file of the file tests,
// in three RIFF segments with 'indx' super indexes, 'ix00' standard indexes and an 'idx1'.
#include "tests/platform/vfw/files/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    vfwtest::writeBytes(argv[1], vfwtest::buildOpenDml({{2, 2, 3}, 3, true}));
    return 0;
}
