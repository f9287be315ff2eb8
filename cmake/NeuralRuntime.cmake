# The runtime of natural voices: the two libraries scripts/fetch-neural-runtime.sh
# unpacks into the user's cache are copied at every build into lib/tembrix/ of
# the build tree and installed into PREFIX/lib/tembrix/, where the program
# loads them (engine/neural/NeuralRuntime.h). Without them — not fetched,
# offline — the build goes on, and only eSpeak NG's voices are offered.

# The one pin of the version; the declarations of its interface must be of the same.
file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/neural-runtime.pin TEMBRIX_NEURAL_RUNTIME_PIN REGEX "^(NAME|VERSION)=")
foreach(line IN LISTS TEMBRIX_NEURAL_RUNTIME_PIN)
  string(REGEX MATCH "^([A-Z]+)=(.*)$" _ "${line}")
  set(TEMBRIX_NEURAL_RUNTIME_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
file(STRINGS ${PROJECT_SOURCE_DIR}/engine/neural/SherpaOnnxApi.h declared REGEX "kSherpaOnnxVersion = ")
if(NOT declared MATCHES "\"${TEMBRIX_NEURAL_RUNTIME_VERSION}\"")
  message(FATAL_ERROR "scripts/neural-runtime.pin pins ${TEMBRIX_NEURAL_RUNTIME_VERSION}, but "
                      "engine/neural/SherpaOnnxApi.h declares the interface of another version")
endif()

if(DEFINED ENV{TEMBRIX_RUNTIME_CACHE})
  set(runtime_cache "$ENV{TEMBRIX_RUNTIME_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(runtime_cache "$ENV{XDG_CACHE_HOME}/tembrix/neural-runtime")
else()
  set(runtime_cache "$ENV{HOME}/.cache/tembrix/neural-runtime")
endif()
set(TEMBRIX_NEURAL_RUNTIME_DIR "${runtime_cache}/${TEMBRIX_NEURAL_RUNTIME_NAME}-${TEMBRIX_NEURAL_RUNTIME_VERSION}"
    CACHE PATH "Folder holding the runtime of natural voices (scripts/fetch-neural-runtime.sh fills it)")

set(TEMBRIX_NEURAL_RUNTIME_LIBRARIES libsherpa-onnx-c-api.so libonnxruntime.so)
set(TEMBRIX_NEURAL_RUNTIME_BUILD_DIR ${PROJECT_BINARY_DIR}/lib/tembrix)
# Run at every build, so that a runtime fetched after configuring is taken, and
# one removed is no longer left over in the build tree.
string(REPLACE ";" "," libraries "${TEMBRIX_NEURAL_RUNTIME_LIBRARIES}")
add_custom_target(tembrix-neural-runtime ALL
  COMMAND ${CMAKE_COMMAND} -DFROM=${TEMBRIX_NEURAL_RUNTIME_DIR} -DTO=${TEMBRIX_NEURAL_RUNTIME_BUILD_DIR}
          -DLIBRARIES=${libraries} -P ${PROJECT_SOURCE_DIR}/cmake/CopyNeuralRuntime.cmake
  COMMENT "The runtime of natural voices" VERBATIM)
foreach(library IN LISTS TEMBRIX_NEURAL_RUNTIME_LIBRARIES)
  install(FILES ${TEMBRIX_NEURAL_RUNTIME_BUILD_DIR}/${library} DESTINATION lib/tembrix OPTIONAL
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
