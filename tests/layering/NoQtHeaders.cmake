# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file in the program's own folders includes a Qt header: the program reaches
# Qt only through the toolkit (platform/vcl, platform/win), so it reads against the library it was
# written for.
#
#   cmake -DROOT=<source dir> -DFOLDERS="app;avi;..." [-DEXCLUDE="app/tools"] -P NoQtHeaders.cmake
#
# A Qt header is a class header (<QWidget>), a module header (<QtWidgets>, <QtCore/QObject>) or one
# of the lower-case ones (<qglobal.h>); the standard library's <queue> is none of them.
set(qt_include "#[ \t]*include[ \t]*[<\"](Qt[A-Za-z]*/)?(Q[A-Za-z0-9_]*|q[a-z0-9_]*\\.h)[>\"]")

set(found "")
foreach(folder IN LISTS FOLDERS)
    file(GLOB_RECURSE files "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
    foreach(file IN LISTS files)
        file(RELATIVE_PATH name "${ROOT}" "${file}")
        set(excluded FALSE)
        foreach(prefix IN LISTS EXCLUDE)
            string(FIND "${name}" "${prefix}/" at)
            if(at EQUAL 0)
                set(excluded TRUE)
            endif()
        endforeach()
        if(excluded)
            continue()
        endif()
        file(STRINGS "${file}" lines REGEX "${qt_include}")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" line)
            string(APPEND found "  ${name}: ${line}\n")
        endforeach()
    endforeach()
endforeach()

if(found)
    message(FATAL_ERROR "Qt headers included by the program's own code:\n${found}")
endif()
message(STATUS "No Qt header in ${FOLDERS}")
