# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source of the repository does not name its licence in its first lines (after a
# "#!" line), and names the files.
#
#   cmake -DROOT=<source dir> -P LicenceHeaders.cmake
#
# Only the source folders are looked in, so build folders inside the tree are left out.
set(folders app avi playback export controls platform tests bench packaging cmake scripts)
set(files "${ROOT}/CMakeLists.txt" "${ROOT}/.ci/run" "${ROOT}/scripts/dev")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h"
         "${ROOT}/${folder}/*.c" "${ROOT}/${folder}/*.py" "${ROOT}/${folder}/*.cmake"
         "${ROOT}/${folder}/CMakeLists.txt")
    list(APPEND files ${found})
endforeach()
list(SORT files)

set(missing "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" head LIMIT_COUNT 2)
    if(NOT head MATCHES "SPDX-License-Identifier: GPL-3\\.0-or-later")
        file(RELATIVE_PATH name "${ROOT}" "${file}")
        string(APPEND missing "  ${name}\n")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "These files do not begin with the line "
        "\"// SPDX-License-Identifier: GPL-3.0-or-later\" (\"#\" in CMake, Python and shell):\n"
        "${missing}")
endif()
