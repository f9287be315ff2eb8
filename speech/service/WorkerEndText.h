#pragma once
// How a synthesis worker process ended (engine/synthesis/WorkerEnd.h), in
// the user's words: "（被信号 11 SIGSEGV 终止）" after what failed, or nothing
// when that is not known.

#include "engine/synthesis/WorkerEnd.h"
#include "platform/afxcore/CString.h"

CString WorkerEndText(const engine::WorkerEnd& end);
