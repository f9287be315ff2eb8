#pragma once
// The statuses the speech service's calls return for the engine's results,
// and the Windows error code of a failure of the file system, which the
// program's file messages are chosen by.

#include "engine/Result.h"
#include "platform/com/WinError.h"

namespace sapi {

// S_OK for success; otherwise the service's status for the failure.
HRESULT StatusOf(const engine::Result<>& result);
HRESULT StatusOf(const engine::Error& error);

// The Windows error code of a failure of the file system; ERROR_SUCCESS for
// the engine's own failures.
LONG Win32ErrorOf(engine::Failure failure);

}  // namespace sapi
