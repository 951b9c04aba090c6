# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when one of FILES does not compile with nothing but ROOT on the include path: the toolkit's
# headers stand on its widget-set interface alone, and what includes them needs no Qt either.
#
#   cmake -DCOMPILER=<c++ compiler> -DROOT=<source dir> -DFILES="a.h;b.cpp" [-DMACROS="A;B"]
#         -P CompilesWithoutQt.cmake
#
# Each file is compiled on its own (a header as the whole of a translation unit), syntax only.
# MACROS names string macros the build defines for some of the files; they are taken as "".
set(defines "")
foreach(macro IN LISTS MACROS)
    list(APPEND defines "-D${macro}=\"\"")
endforeach()
set(failed "")
foreach(file IN LISTS FILES)
    execute_process(
        COMMAND ${COMPILER} -std=c++20 -fsyntax-only -x c++ -I${ROOT} ${defines} ${ROOT}/${file}
        RESULT_VARIABLE result
        ERROR_VARIABLE errors
        OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        string(REGEX MATCH "[^\n]*error[^\n]*" first "${errors}")
        string(APPEND failed "  ${file}: ${first}\n")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "Compiled without Qt's include paths, these fail:\n${failed}")
endif()
list(LENGTH FILES count)
message(STATUS "${count} files compile without Qt")
