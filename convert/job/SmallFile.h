#pragma once
// The small files a save writes beside its audio (playlist, subtitles, the
// record that lets a conversion resume): written whole, replacing what was
// there, locked against other saves while they are written.

#include "engine/Result.h"

#include <string>
#include <string_view>

// With `synced`, the bytes are on the disk when it returns, so that the file
// survives a power cut as written.
engine::Result<> WriteSmallFile(const std::u16string& path, std::string_view bytes, bool synced = false);

// Puts what was written to the file at `path` on the disk.
engine::Result<> SyncFile(const std::u16string& path);
