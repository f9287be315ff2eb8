#pragma once
// The natural voices a user added (engine/neural/VoiceFolders.h), as the
// program offers them: each folder whose check passed, one voice a speaker of
// its model. Found once a process, as the program's policy says:
// - The window lists the folders the cache of checks marks good and
//   unchanged, checks every other folder in throwaway worker processes, all
//   at once within a bound of a few seconds, keeps the results in memory
//   only and leaves out a folder not checked in time.
// - The command line checks each such folder as long as it takes and keeps
//   the results in the cache, as `tembrix-cli voices --check` does.
// Without a worker program of this build none is offered: the voices are
// checked and read only by workers. Nothing of a bad voice reaches this
// process: a folder that fails is left out with its reason.

#include "engine/neural/VoiceCheck.h"
#include "engine/neural/VoiceCheckCache.h"
#include "engine/neural/VoiceFolders.h"
#include "engine/synthesis/WorkerProgramCheck.h"
#include "engine/voice/VoiceCatalog.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct NaturalVoiceSearch {
    // How long the checks may take in all; a folder not checked by then is
    // left out. None: each as long as it takes, up to kNaturalVoiceCheckLimit.
    std::optional<std::chrono::milliseconds> bound = std::chrono::milliseconds(4000);
    // The checks made are kept in the cache (VoiceCheckCache.h).
    bool keepChecks = false;
    // Asked while checks run: true stops them, and what was not checked is
    // left out.
    std::function<bool()> interrupted;
};

// A check that takes longer than this has hung.
inline constexpr std::chrono::milliseconds kNaturalVoiceCheckLimit{120000};

struct NaturalVoiceList {
    std::vector<VoiceInfo> voices;  // offered: the speakers of the usable folders, folder by folder
    // Why a folder in voices/ is not offered: it is no voice (its problem
    // says why; hidden ones are not listed), or its check failed.
    std::vector<neural::VoiceFolder> unrecognised;
    std::vector<std::pair<neural::VoiceFolder, neural::VoiceCheck>> failed;
    std::vector<neural::VoiceFolder> notChecked;  // not checked within the bound, or interrupted
    // When set, no folder was offered or checked, as the worker program
    // cannot be used (missing, not starting, of another build).
    std::optional<WorkerProgramCheck> noWorker;
    bool checked = false;  // some folder was checked now, and the cache given its check
    // Why the cache could not be written where the checks were to be kept
    // (its errno), or 0.
    int cacheError = 0;
};

// How a text of a natural voice is shared out: among `workers` processes,
// each loading its own copy of the voice and running the ONNX Runtime with
// `threads` threads.
struct NaturalVoiceSplit {
    unsigned workers = 1;
    unsigned threads = 1;
};

// The split for a voice whose models take `modelBytes`: one worker a job
// (`jobs`, 0 for one a core), as many as the memory available allows with
// no more than half of it taken, and the cores left to each worker's
// threads. One worker a core with one thread each was measured fastest
// (bench/neural.sh).
NaturalVoiceSplit SplitForNaturalVoice(std::uint64_t modelBytes, unsigned jobs, unsigned cores,
                                       std::uint64_t availableBytes);

// Sets how NaturalVoices() finds the voices; called before its first use.
void SetNaturalVoiceSearch(NaturalVoiceSearch search);

// The natural voices of this process, found when first asked for.
const NaturalVoiceList& NaturalVoices();

// The voices of `folders` as `search` says, checking with the worker
// program `workerProgram` those `cache` has no check of; what
// NaturalVoices() does with the data folders, the cache file and the
// worker found as the program started.
NaturalVoiceList FindNaturalVoices(const std::vector<neural::VoiceFolder>& folders, neural::VoiceCheckCache& cache,
                                   const std::string& workerProgram, const NaturalVoiceSearch& search);

// The voices of a folder that passed its check: one a speaker, with the
// names of the name file, else the folder's.
std::vector<VoiceInfo> VoicesOfFolder(const neural::VoiceFolder& folder, const neural::VoiceReport& report);

}  // namespace engine
