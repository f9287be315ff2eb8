# Writes the build's identity into OUTPUT (a C++ source): the version and a
# hash of the sources listed, one a line, in SOURCES_LIST. Run by the build
# (engine/CMakeLists.txt) whenever one of those sources changes, so that a
# program or a synthesis worker rebuilt alone no longer passes for the other's
# build.
file(STRINGS ${SOURCES_LIST} sources)
set(hashes "")
foreach(source IN LISTS sources)
  file(SHA256 ${source} hash)
  file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
  string(APPEND hashes "${name} ${hash}\n")
endforeach()
string(SHA256 all "${hashes}")
string(SUBSTRING ${all} 0 16 short)
file(WRITE ${OUTPUT} "// Made by cmake/BuildIdentity.cmake: the version and a hash of the sources.
#include \"engine/BuildIdentity.h\"

const char* engine::BuildIdentity()
{
    return \"${VERSION}+${short}\";
}
")
