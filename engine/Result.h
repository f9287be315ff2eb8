#pragma once
// What the engine's calls give back: a value, or the cause of a failure with
// the file or detail it concerns. Failures are values, never exceptions. The
// program's front ends put them into words (the save dialog in Chinese, the
// command line in English), and the speech service's adapters into statuses;
// each does so from the one list of causes below.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace engine {

enum class Failure {
    // The file system, by what the system said.
    FileNotFound,       // the file itself is not there
    PathNotFound,       // a folder on the way is missing, or is not a folder
    NameTooLong,
    BadName,            // a name the file system does not take
    NotRegularFile,     // a pipe, a device, a socket, or a symbolic link where none is followed
    AccessDenied,       // no permission, a read-only file system, a folder where a file should be
    FileExists,
    InUse,              // another save is writing the file
    DiskFull,           // no room left, a quota reached, or a file too large for the file system
    TooManyFiles,       // too many files open
    OutOfMemory,
    DeviceError,        // the disk or device could not do the input or output
    NotSupported,       // the file system cannot do what was asked
    WriteFault,         // a write failed without the system saying why
    SystemError,        // any other error of the system; its errno is kept
    // The engine's own.
    NoEngine,           // the synthesiser's data is not installed
    NoThread,           // no thread could be started: the system allows this user no more
    NoSuchVoice,
    UnsupportedFormat,  // a format the output cannot take
    DeviceUnavailable,  // no sound server answered
    DeviceLost,         // the sound server went away while it played
    WorkerFailed,       // a synthesis worker process died, stopped answering or could not start
    NotReady,           // an output used before it was set up
    InvalidArgument,
    // Anything else: an encoder's or the synthesiser's own failure. Last, as
    // the synthesis workers' protocol checks the numbers it is sent against it.
    Failed,
};

struct Error {
    Error(Failure failure = Failure::Failed, int systemError = 0, std::string path = {}, std::string detail = {})
        : failure(failure), systemError(systemError), path(std::move(path)), detail(std::move(detail))
    {
    }

    Failure failure = Failure::Failed;
    int systemError = 0;  // the errno behind a failure of the system, else 0
    std::string path;     // the file it concerns (bytes, as the system names it), if any
    std::string detail;   // what a library said, if anything

    // The failure an errno value stands for; 0 is a write that failed
    // without saying why.
    static Error FromErrno(int error, std::string path = {});
};

// Stops the program: a result was asked for the case it does not hold. That
// is a fault of the caller, and no build goes on past it with a value or an
// error that is not there (an assert would be gone from a release build).
[[noreturn]] inline void StopOnWrongCase(const char* call)
{
    std::fprintf(stderr, "engine::Result::%s\n", call);
    std::abort();
}

// A value of T, or an Error.
template <typename T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error)) {}

    bool Ok() const { return !m_error.has_value(); }
    const Error& GetError() const { return m_error ? *m_error : NoError(); }
    T& Value() & { return m_value ? *m_value : NoValue(); }
    const T& Value() const& { return m_value ? *m_value : NoValue(); }
    T&& Value() && { return std::move(m_value ? *m_value : NoValue()); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

private:
    [[noreturn]] static T& NoValue() { StopOnWrongCase("Value() called on a failure"); }
    [[noreturn]] static const Error& NoError() { StopOnWrongCase("GetError() called on a value"); }

    std::optional<T> m_value;
    std::optional<Error> m_error;
};

// Success, or an Error.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool Ok() const { return !m_error.has_value(); }
    const Error& GetError() const
    {
        if (!m_error)
            StopOnWrongCase("GetError() called on a success");
        return *m_error;
    }

private:
    std::optional<Error> m_error;
};

// The first failure of two steps: `earlier` if it failed, else `later`.
inline Result<> FirstFailure(const Result<>& earlier, const Result<>& later)
{
    return earlier.Ok() ? later : earlier;
}

}  // namespace engine
