#include "engine/neural/NeuralRuntime.h"

#include "platform/base/InstalledFiles.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace engine::neural {

namespace {

template <typename Function>
bool Resolve(void* library, const char* name, Function& function)
{
    // dlsym gives an object pointer; POSIX guarantees it converts to a
    // function pointer.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

RuntimeLoad Refused(RuntimeProblem problem, const std::string& path, std::string detail)
{
    RuntimeLoad load;
    load.problem = problem;
    load.path = path;
    load.detail = std::move(detail);
    return load;
}

RuntimeLoad Load(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return Refused(RuntimeProblem::Missing, path, {});

    // Every symbol is bound now, so that a library the runtime needs that is
    // missing or too old is found here rather than in the middle of a text;
    // locally, so that its symbols and the ONNX Runtime's meet nothing of ours.
    dlerror();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* said = dlerror();
        return Refused(RuntimeProblem::CannotLoad, path, said ? said : "");
    }

    auto runtime = std::make_shared<NeuralRuntime>();
    runtime->path = path;
    SherpaOnnxFunctions& api = runtime->api;
    // The version first: a library of another version may lack functions or
    // have them with other structures, and the version is what to say then.
    if (!Resolve(library, "SherpaOnnxGetVersionStr", api.GetVersionStr))
        return Refused(RuntimeProblem::MissingFunction, path, "SherpaOnnxGetVersionStr");
    const char* version = api.GetVersionStr();
    runtime->version = version ? version : "";
    if (runtime->version != kSherpaOnnxVersion)
        return Refused(RuntimeProblem::OtherVersion, path, runtime->version);

    struct Needed {
        const char* name;
        bool found;
    };
    const Needed needed[] = {
        {"SherpaOnnxGetGitSha1", Resolve(library, "SherpaOnnxGetGitSha1", api.GetGitSha1)},
        {"SherpaOnnxCreateOfflineTts", Resolve(library, "SherpaOnnxCreateOfflineTts", api.CreateOfflineTts)},
        {"SherpaOnnxDestroyOfflineTts", Resolve(library, "SherpaOnnxDestroyOfflineTts", api.DestroyOfflineTts)},
        {"SherpaOnnxOfflineTtsSampleRate",
         Resolve(library, "SherpaOnnxOfflineTtsSampleRate", api.OfflineTtsSampleRate)},
        {"SherpaOnnxOfflineTtsNumSpeakers",
         Resolve(library, "SherpaOnnxOfflineTtsNumSpeakers", api.OfflineTtsNumSpeakers)},
        {"SherpaOnnxOfflineTtsGenerateWithConfig",
         Resolve(library, "SherpaOnnxOfflineTtsGenerateWithConfig", api.OfflineTtsGenerateWithConfig)},
        {"SherpaOnnxDestroyOfflineTtsGeneratedAudio",
         Resolve(library, "SherpaOnnxDestroyOfflineTtsGeneratedAudio", api.DestroyOfflineTtsGeneratedAudio)},
    };
    for (const Needed& function : needed)
        if (!function.found)
            return Refused(RuntimeProblem::MissingFunction, path, function.name);

    const char* gitId = api.GetGitSha1();
    runtime->gitId = gitId ? gitId : "";
    // The library stays loaded, also when refused above: see NeuralRuntime.
    RuntimeLoad load;
    load.runtime = std::move(runtime);
    load.path = path;
    return load;
}

}  // namespace

std::string NeuralRuntimeLibraryPath()
{
    return InstalledFilePath(InstalledFolder::Libraries, "libsherpa-onnx-c-api.so");
}

RuntimeLoad LoadNeuralRuntime(const std::string& path)
{
    // Loading runs the library's initialisers: once a path, whoever asks.
    static std::mutex mutex;
    static std::map<std::string, RuntimeLoad> loads;
    const std::lock_guard lock(mutex);
    const auto known = loads.find(path);
    if (known != loads.end())
        return known->second;
    RuntimeLoad load = Load(path);
    // A missing library may yet be installed while the program runs.
    if (load.problem != RuntimeProblem::Missing)
        loads.emplace(path, load);
    return load;
}

RuntimeLoad LoadNeuralRuntime()
{
    return LoadNeuralRuntime(NeuralRuntimeLibraryPath());
}

}  // namespace engine::neural
