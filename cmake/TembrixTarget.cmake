# Settings every target of the project's own gets, and no other: the warnings
# it is written to, and the sanitizer of a sanitizer build.
set(TEMBRIX_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread, or empty")

function(tembrix_target target)
  # A switch over an enum names every case, and the compiler stops at one it
  # misses: a new cause of failure cannot go without its message.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Werror=switch)
  if(TEMBRIX_SANITIZE)
    # Undefined behaviour fails the test that meets it, as the other
    # sanitizers' findings do, instead of being printed and passed over.
    target_compile_options(${target} PRIVATE -fsanitize=${TEMBRIX_SANITIZE} -fno-sanitize-recover=all
                           -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=${TEMBRIX_SANITIZE} -fno-sanitize-recover=all)
  endif()
endfunction()

# A library of the project: its sources are given relative to the folder of
# the CMakeLists.txt that declares it; its headers are named from the source
# root ("platform/base/Utf.h"), so that an include line tells the library.
function(tembrix_library target kind)
  add_library(${target} ${kind} ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  tembrix_target(${target})
endfunction()
