# SPDX-License-Identifier: GPL-3.0-or-later
# Compiler settings shared by every target of the project. Applied per target, so that a project
# which adds this one as a subdirectory keeps its own settings.

set(STILLPICK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)

function(stillpick_target_defaults target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(STILLPICK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(STILLPICK_SANITIZE)
        target_compile_options(${target} PUBLIC ${STILLPICK_SANITIZER_FLAGS})
        target_link_options(${target} PUBLIC ${STILLPICK_SANITIZER_FLAGS})
    endif()
endfunction()
