#pragma once
// The runtime of natural voices: sherpa-onnx's C interface library, with the
// ONNX Runtime beside it, loaded when first asked for. It is installed with
// the program in a folder of its own (<prefix>/lib/tembrix/, as the build
// tree has it in build/lib/tembrix/) and is optional: the build and eSpeak
// NG's voices need none of it. Whatever is wrong with it — missing, not
// loadable, another version, functions missing — is a value the caller can
// say, never a crash, and only natural voices are then unavailable.

#include "engine/neural/SherpaOnnxApi.h"

#include <memory>
#include <string>

namespace engine::neural {

enum class RuntimeProblem {
    None,
    Missing,          // no library at the path
    CannotLoad,       // the system's loader refused it (detail: what it said, e.g. a library it needs is missing)
    OtherVersion,     // it is another version than the declarations are of (detail: the version it names)
    MissingFunction,  // it lacks a function used (detail: its name)
};

// The functions used, found in the library.
struct SherpaOnnxFunctions {
    SherpaOnnxGetVersionStrFn GetVersionStr = nullptr;
    SherpaOnnxGetGitSha1Fn GetGitSha1 = nullptr;
    SherpaOnnxCreateOfflineTtsFn CreateOfflineTts = nullptr;
    SherpaOnnxDestroyOfflineTtsFn DestroyOfflineTts = nullptr;
    SherpaOnnxOfflineTtsSampleRateFn OfflineTtsSampleRate = nullptr;
    SherpaOnnxOfflineTtsNumSpeakersFn OfflineTtsNumSpeakers = nullptr;
    SherpaOnnxOfflineTtsGenerateWithConfigFn OfflineTtsGenerateWithConfig = nullptr;
    SherpaOnnxDestroyOfflineTtsGeneratedAudioFn DestroyOfflineTtsGeneratedAudio = nullptr;
};

// A loaded runtime. It stays loaded until the process ends: the ONNX Runtime
// keeps threads and static state that unloading would pull from under them.
struct NeuralRuntime {
    std::string path;     // the library loaded
    std::string version;  // as it names itself: kSherpaOnnxVersion
    std::string gitId;    // the commit it was built from, for a report
    SherpaOnnxFunctions api;
};

// The runtime, or why there is none.
struct RuntimeLoad {
    std::shared_ptr<const NeuralRuntime> runtime;  // set when usable
    RuntimeProblem problem = RuntimeProblem::None;
    std::string path;    // the library it concerns
    std::string detail;  // see RuntimeProblem

    bool Ok() const { return runtime != nullptr; }
};

// Where the runtime is installed with the running program, the programs and
// the synthesis workers alike: <prefix>/lib/tembrix/libsherpa-onnx-c-api.so
// (InstalledFiles.h).
std::string NeuralRuntimeLibraryPath();

// Loads the library at `path` (once a process: later calls for the same path
// give the same result) and checks that it is the version the declarations
// are of and has every function used. Any thread.
RuntimeLoad LoadNeuralRuntime(const std::string& path);

// The runtime installed with the program (NeuralRuntimeLibraryPath()).
RuntimeLoad LoadNeuralRuntime();

}  // namespace engine::neural
