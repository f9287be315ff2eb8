# Copies the runtime's libraries from FROM into TO when all of them are there,
# else leaves none of them in TO: half a runtime would only fail later.
#   cmake -DFROM=… -DTO=… -DLIBRARIES=a.so,b.so -P CopyNeuralRuntime.cmake
string(REPLACE "," ";" LIBRARIES "${LIBRARIES}")
set(complete TRUE)
foreach(library IN LISTS LIBRARIES)
  if(NOT EXISTS "${FROM}/${library}")
    set(complete FALSE)
  endif()
endforeach()
file(MAKE_DIRECTORY "${TO}")
foreach(library IN LISTS LIBRARIES)
  if(complete)
    file(COPY_FILE "${FROM}/${library}" "${TO}/${library}" ONLY_IF_DIFFERENT)
  else()
    file(REMOVE "${TO}/${library}")
  endif()
endforeach()
if(NOT complete)
  message(STATUS "No runtime of natural voices in ${FROM} (scripts/fetch-neural-runtime.sh fetches it): "
                 "only eSpeak NG's voices will be offered")
endif()
