#pragma once
// The small files a save writes beside its audio (playlist, subtitles, the
// record that lets a conversion resume): written whole, replacing what was
// there, locked against other saves while they are written.

#include "engine/Result.h"
#include "platform/base/LockedFile.h"

#include <string>
#include <string_view>

// The file a synced write writes beside `path` before it puts it in place.
std::u16string TemporaryPathOf(const std::u16string& path);

// `place` says what may stand at the file's name. With `synced`, the bytes
// are on the disk when it returns, so that the file survives a power cut as
// written.
engine::Result<> WriteSmallFile(const std::u16string& path, std::string_view bytes, FilePlace place,
                                bool synced = false);

// Puts what was written to the file at `path`, a regular file of a folder
// the program fills, on the disk.
engine::Result<> SyncFile(const std::u16string& path);
