# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds, in WORK_DIR, a project of its own that uses this repository as the
# README's "use vfw from another project" snippet says, with the snippet taken from README.md as it
# stands: the repository in its folder `stillpick`, nothing set on the command line. The project
# must build without Qt, and its program must run.
file(READ ${SOURCE_DIR}/README.md readme)
string(REGEX MATCH "Another CMake project can use it with[^`]*```cmake\n([^`]*)```" found "${readme}")
if(NOT found)
    message(FATAL_ERROR "README.md has no cmake block after \"Another CMake project can use it with\"")
endif()
set(snippet "${CMAKE_MATCH_1}")

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/src)
file(CREATE_LINK ${SOURCE_DIR} ${WORK_DIR}/src/stillpick SYMBOLIC)
file(WRITE ${WORK_DIR}/src/CMakeLists.txt "
cmake_minimum_required(VERSION 3.22)
project(MyTool LANGUAGES C CXX)
add_executable(my_tool main.cpp)
${snippet}")
file(WRITE ${WORK_DIR}/src/main.cpp "
#include \"platform/vfw/avifile.h\"
int main() {
    AVIFileInit();
    PAVIFILE file = nullptr;
    const HRESULT hr = AVIFileOpen(&file, \"/nonexistent.avi\", OF_READ, nullptr);
    AVIFileExit();
    return hr == AVIERR_FILEOPEN && file == nullptr ? 0 : 1;
}
")
foreach(step configure build run)
    if(step STREQUAL configure)
        set(command ${CMAKE_COMMAND} -S ${WORK_DIR}/src -B ${WORK_DIR}/build -G ${GENERATOR}
            -DCMAKE_BUILD_TYPE=Release)
    elseif(step STREQUAL build)
        set(command ${CMAKE_COMMAND} --build ${WORK_DIR}/build --parallel 4)
    else()
        set(command ${WORK_DIR}/build/my_tool)
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "consumer ${step} failed (${result}):\n${out}")
    endif()
    if(step STREQUAL configure)
        file(READ ${WORK_DIR}/build/CMakeCache.txt cache)
        if(cache MATCHES "Qt6_DIR")
            message(FATAL_ERROR "the consumer's configuration looked for Qt")
        endif()
    endif()
endforeach()
