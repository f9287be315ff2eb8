/*
 * Translates engine failures into the codes callers of the speech service expect. A result goes
 * through its error to a status, and failures of the file system pass through their Windows error
 * code on the way, so both forms agree. Neither switch has a default, which lets a compiler that
 * checks enum switches point out an enumerator left out of either.
 */
#include "platform/sapi/Status.h"

#include "platform/sapi/Sapi.h"

namespace sapi {

LONG Win32ErrorOf(engine::Failure failure)
{
    using engine::Failure;
    switch (failure) {
    case Failure::FileNotFound: return ERROR_FILE_NOT_FOUND;
    case Failure::PathNotFound: return ERROR_PATH_NOT_FOUND;
    case Failure::NameTooLong: return ERROR_FILENAME_EXCED_RANGE;
    case Failure::BadName: return ERROR_INVALID_NAME;
    // Windows refuses a name that holds no file to write as it refuses a folder.
    case Failure::NotRegularFile: return ERROR_ACCESS_DENIED;
    case Failure::AccessDenied: return ERROR_ACCESS_DENIED;
    case Failure::FileExists: return ERROR_FILE_EXISTS;
    case Failure::InUse: return ERROR_SHARING_VIOLATION;
    case Failure::DiskFull: return ERROR_DISK_FULL;
    case Failure::TooManyFiles: return ERROR_TOO_MANY_OPEN_FILES;
    case Failure::OutOfMemory: return ERROR_NOT_ENOUGH_MEMORY;
    case Failure::DeviceError: return ERROR_IO_DEVICE;
    case Failure::NotSupported: return ERROR_NOT_SUPPORTED;
    case Failure::WriteFault: return ERROR_WRITE_FAULT;
    case Failure::SystemError: return ERROR_GEN_FAILURE;
    // The engine's own causes are no errors of the file system.
    case Failure::NoEngine:
    case Failure::NoThread:
    case Failure::NoSuchVoice:
    case Failure::UnsupportedFormat:
    case Failure::DeviceUnavailable:
    case Failure::DeviceLost:
    case Failure::WorkerFailed:
    case Failure::NotReady:
    case Failure::InvalidArgument:
    case Failure::Failed: break;
    }
    // Here ERROR_SUCCESS means that there is no file system code for this failure, not that the
    // operation succeeded.
    return ERROR_SUCCESS;
}

HRESULT StatusOf(const engine::Error& error)
{
    using engine::Failure;
    switch (error.failure) {
    case Failure::FileNotFound:
    case Failure::PathNotFound:
    case Failure::NameTooLong:
    case Failure::BadName:
    case Failure::NotRegularFile:
    case Failure::AccessDenied:
    case Failure::FileExists:
    case Failure::InUse:
    case Failure::DiskFull:
    case Failure::TooManyFiles:
    case Failure::OutOfMemory:
    case Failure::DeviceError:
    case Failure::NotSupported:
    case Failure::WriteFault:
    // Each failure in this group needs its own code in Win32ErrorOf: one that came back as
    // ERROR_SUCCESS would be wrapped as 0, which is S_OK, and the failure would pass for success.
    // DiskFull, for example, gives 112 and so 0x80070070.
    case Failure::SystemError: return HRESULT_FROM_WIN32(Win32ErrorOf(error.failure));
    case Failure::NoEngine:
    case Failure::NotReady: return SPERR_UNINITIALIZED;
    case Failure::NoThread: return SPERR_NO_THREAD;
    case Failure::NoSuchVoice: return SPERR_NOT_FOUND;
    case Failure::UnsupportedFormat: return SPERR_UNSUPPORTED_FORMAT;
    case Failure::DeviceUnavailable: return SPERR_DEVICE_NOT_AVAILABLE;
    case Failure::DeviceLost: return SPERR_AUDIO_STOPPED;
    case Failure::WorkerFailed: return SPERR_SYNTHESIS_WORKER_FAILED;
    case Failure::InvalidArgument: return E_INVALIDARG;
    case Failure::Failed: break;
    }
    // Reached by Failed and by a value outside the listed ones.
    return E_FAIL;
}

HRESULT StatusOf(const engine::Result<>& result)
{
    // The error is read only once Ok() has ruled out success.
    return result.Ok() ? S_OK : StatusOf(result.GetError());
}

}  // namespace sapi
