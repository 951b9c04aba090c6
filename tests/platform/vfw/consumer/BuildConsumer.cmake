# Configures and builds, in WORK_DIR, a project of its own that adds this repository as a
# subdirectory and links `vfw`: what a program outside the repository does.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/src)
file(WRITE ${WORK_DIR}/src/CMakeLists.txt "
cmake_minimum_required(VERSION 3.22)
project(Consumer LANGUAGES C CXX)
add_subdirectory(\"${SOURCE_DIR}\" stillpick)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE vfw)
")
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
            -DCMAKE_BUILD_TYPE=Release -DSTILLPICK_TOOLKIT=OFF)
    elseif(step STREQUAL build)
        set(command ${CMAKE_COMMAND} --build ${WORK_DIR}/build -j 4 --target consumer)
    else()
        set(command ${WORK_DIR}/build/consumer)
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "consumer ${step} failed (${result}):\n${out}")
    endif()
endforeach()
