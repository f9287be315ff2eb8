/*
 * Sorts errno values into the engine's own causes, several to one cause where the user would be
 * told the same, and keeps the errno and the path beside it.
 */
#include "engine/Result.h"

#include <cerrno>

namespace engine {

Error Error::FromErrno(int error, std::string path)
{
    // Stands for any errno without a case below; the errno kept in the Error still tells such
    // failures apart.
    Failure failure = Failure::SystemError;
    switch (error) {
    case 0: failure = Failure::WriteFault; break;
    case ENOENT: failure = Failure::FileNotFound; break;
    case ENOTDIR:
    case ELOOP: failure = Failure::PathNotFound; break;
    case ENAMETOOLONG: failure = Failure::NameTooLong; break;
    case EMFILE:
    case ENFILE: failure = Failure::TooManyFiles; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: failure = Failure::AccessDenied; break;
    case EEXIST: failure = Failure::FileExists; break;
    case EBUSY:
    case ETXTBSY: failure = Failure::InUse; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: failure = Failure::DiskFull; break;
    case ENOMEM: failure = Failure::OutOfMemory; break;
    case EINVAL: failure = Failure::BadName; break;  // a name the file system does not take
    case EIO:
    case ENXIO:
    case ENODEV: failure = Failure::DeviceError; break;
    case EOPNOTSUPP: failure = Failure::NotSupported; break;
    default: break;
    }
    // The detail stays empty, as it is for the words of a library and only the system has spoken
    // here.
    return Error{failure, error, std::move(path), {}};
}

}  // namespace engine
