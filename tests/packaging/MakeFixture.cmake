# SPDX-License-Identifier: GPL-3.0-or-later
# The packaging tests' fixture, made afresh: WHAT=install installs the build tree BUILD_DIR under
# the prefix /usr into the DESTDIR OUT; WHAT=package makes its Debian package in OUT.
file(REMOVE_RECURSE ${OUT})
if(WHAT STREQUAL "install")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${OUT}
                ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
        COMMAND_ERROR_IS_FATAL ANY)
elseif(WHAT STREQUAL "package")
    execute_process(
        COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${OUT}
        COMMAND_ERROR_IS_FATAL ANY)
else()
    message(FATAL_ERROR "WHAT must be install or package, not '${WHAT}'")
endif()
