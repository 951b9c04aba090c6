# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ source of the repository differs from what the repository's .clang-format
# makes of it, and names the files.
#
#   cmake -DROOT=<source dir> -DCLANG_FORMAT=<clang-format> -P ClangFormat.cmake
#
# Only the source folders are looked in, so build folders inside the tree are left out.
set(folders app avi playback export controls platform tests bench)
set(files "")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
    list(APPEND files ${found})
endforeach()
list(SORT files)

# One run over every file; each difference is reported as "<file>:<line>:<column>: error: ...".
execute_process(COMMAND "${CLANG_FORMAT}" --style=file --dry-run -Werror ${files}
    WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
set(unformatted "")
if(NOT result EQUAL 0)
    string(REGEX MATCHALL "[^\n]*:[0-9]+:[0-9]+: error" hits "${errors}")
    set(names "")
    foreach(hit IN LISTS hits)
        string(REGEX REPLACE ":[0-9]+:[0-9]+: error$" "" file "${hit}")
        file(RELATIVE_PATH name "${ROOT}" "${file}")
        list(APPEND names "${name}")
    endforeach()
    list(REMOVE_DUPLICATES names)
    foreach(name IN LISTS names)
        string(APPEND unformatted "  ${name}\n")
    endforeach()
    if(NOT unformatted)
        set(unformatted "  (clang-format failed: ${errors})\n")
    endif()
endif()

if(unformatted)
    message(FATAL_ERROR "Not formatted as .clang-format says (run clang-format -i on them):\n"
                        "${unformatted}")
endif()
list(LENGTH files count)
message(STATUS "${count} files formatted as .clang-format says")
