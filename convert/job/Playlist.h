#pragma once
// The playlist of a split save: "<base name>.m3u8" beside the numbered files,
// in UTF-8, listing them in play order with their lengths and titles, so that
// players that sort "10" before "2" still play them in order.

#include "engine/Result.h"

#include <string>
#include <vector>

struct PlaylistEntry {
    std::u16string fileName;  // relative to the playlist's folder
    double seconds = 0;
    std::u16string title;
};

// The playlist's text: "#EXTM3U", then "#EXTINF:<whole seconds>,<title>" and
// the file's name for each entry. Titles are made one line of plain text; a
// name that is not UTF-8 or holds a control character is percent-encoded.
std::string PlaylistText(const std::vector<PlaylistEntry>& entries);

// Writes the playlist to `path`, in the folder of its files, replacing the
// file there (never writing through a link).
engine::Result<> WritePlaylist(const std::u16string& path, const std::vector<PlaylistEntry>& entries);
