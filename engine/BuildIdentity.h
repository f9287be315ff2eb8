#pragma once
// Which build the running program comes from: its version and a hash of the
// sources of the engine and of what it is made of, as "1.0.0+3f2a9c1d4e5b6a7f".
// A program and its synthesis workers compare theirs as they meet, and work
// together only when they are the same; the build makes the function's one
// definition again whenever one of those sources changes (cmake/BuildIdentity.cmake).

namespace engine {

const char* BuildIdentity();

}  // namespace engine
