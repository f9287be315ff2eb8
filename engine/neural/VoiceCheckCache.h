#pragma once
// The checks of voice folders (VoiceCheck.h) kept between runs, so that a
// voice checked once is offered at once as long as its files stay as they
// were: $XDG_CACHE_HOME/tembrix/voice-checks.txt (~/.cache/tembrix/ when
// XDG_CACHE_HOME is unset). tembrix-cli writes it when it adds or checks
// voices; the window only reads it (a const cache has no way to write), and
// checks what it does not find there in memory.
//
// A text file, UTF-8 where the paths are, one line a folder after the first:
//   tembrix voice checks 2
//   FOLDER<TAB>KEY<TAB>usable<TAB>SAMPLE RATE<TAB>SPEAKERS<TAB>UNMAPPED
//   FOLDER<TAB>KEY<TAB>unusable<TAB>END<TAB>REASON
// KEY is VoiceCheckKey(); the rate, the speakers and the unmapped syllables
// (separated by spaces) are the worker's report (VoiceReport); END how the
// worker ended, in WorkerFailure()'s words ("signal 11 (SIGSEGV)"); REASON
// its last line of messages. A line
// that is not so, or a folder whose path holds a tab or a line break, is
// left out: it is checked again.

#include "engine/neural/VoiceCheck.h"
#include "engine/neural/VoiceFolders.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine::neural {

// The largest cache file read.
inline constexpr std::uint64_t kVoiceCheckCacheLimit = 4 * 1024 * 1024;

// $XDG_CACHE_HOME/tembrix/voice-checks.txt, or under ~/.cache; empty when
// neither variable says where.
std::string VoiceCheckCachePath();

// What a voice's check depends on: this build (the worker program of the same
// build speaks with the same runtime) and each file of the voice by its name
// in the folder, its size and its time; the folder may be renamed (the copy
// VoiceAdding.h checks becomes the voice) without changing it.
std::string VoiceCheckKey(const VoiceFolder& voice);

class VoiceCheckCache {
public:
    // The checks kept at `path`; none when there is no file, or it cannot be
    // read or is past the limit.
    static VoiceCheckCache Read(const std::string& path);

    // The kept check of `voice` when its files are as they were then.
    std::optional<VoiceCheck> Find(const VoiceFolder& voice) const;

    // Keeps the check of `voice` in place of any earlier one of its folder.
    // A check whose worker could not start says nothing of the voice and is
    // not kept.
    void Keep(const VoiceFolder& voice, const VoiceCheck& check);

    // Writes the cache at `path`, its folder made when missing: a new file
    // renamed over the old, so that a reader sees one or the other whole.
    // false with `error` (errno) when it could not be written.
    bool Write(const std::string& path, int& error) const;

private:
    struct Record {
        std::string key;
        VoiceCheck check;
    };
    std::map<std::string, Record> m_records;  // by folder
};

// The voice folders as the cache has them, none checked: what a program
// offers at once, what it must check before offering, and what it says
// cannot be used — the window's view, which writes nothing.
struct CachedVoices {
    std::vector<VoiceFolder> usable;     // checked and usable, their files unchanged since
    std::vector<VoiceFolder> unchecked;  // recognised, with no check of their files as they are
    std::vector<std::pair<VoiceFolder, VoiceCheck>> failed;  // checked and failed, unchanged since
    std::vector<VoiceFolder> unrecognised;  // no voice, or hidden: their problem says why
};

CachedVoices SortByCache(const std::vector<VoiceFolder>& folders, const VoiceCheckCache& cache);

}  // namespace engine::neural
