/*
 * Finds which voice folders can be offered as voices, and how many processes and threads should
 * read one. NaturalVoices runs the search on first use and keeps its list for the life of the
 * process. FindNaturalVoices takes the results the cache already has, sends the remaining folders
 * through CheckAll, and then builds the voices in the order of the folders. SplitForNaturalVoice
 * weighs cores against memory, both for the checks and for reading a text.
 */
#include "engine/voice/NaturalVoices.h"

#include "engine/synthesis/SynthesisWorkers.h"
#include "platform/base/AvailableMemory.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace engine {

namespace {

// What a worker holds in memory besides its voice's models: the runtime,
// the reading dictionary and eSpeak NG (measured with a VITS voice of the
// published size: bench/neural.sh).
constexpr std::uint64_t kWorkerOverheadBytes = 130ull << 20;

// Guards g_search, and is held only while the settings are copied in or out, not while folders are
// checked.
std::mutex g_searchLock;
NaturalVoiceSearch g_search;

std::uint64_t ModelBytes(const neural::VoiceFolder& folder)
{
    // Only files the folder names as model, vocoder or voices count. A file that fills two of
    // these roles is added once.
    std::uint64_t bytes = 0;
    for (const neural::VoiceFile& file : folder.files)
        if (file.path == folder.model || file.path == folder.vocoder || file.path == folder.voices)
            bytes += file.size;
    return bytes;
}

// How many checks may run at once: one a core, as long as the models they
// load take no more than half of the memory there is.
unsigned ChecksAtOnce(const std::vector<neural::VoiceFolder>& folders)
{
    // Sized by the largest folder, as each worker might be given that one at the same moment.
    std::uint64_t largest = 0;
    for (const neural::VoiceFolder& folder : folders)
        largest = std::max(largest, ModelBytes(folder));
    return SplitForNaturalVoice(largest, 0, SynthesisJobsForThisMachine(), AvailableMemoryBytes()).workers;
}

// Checks each folder in a throwaway worker, several at once; a check that
// was not made (out of time, interrupted) is empty.
std::vector<std::optional<neural::VoiceCheck>> CheckAll(const std::vector<neural::VoiceFolder>& folders,
                                                        const std::string& workerProgram,
                                                        const NaturalVoiceSearch& search)
{
    // Each slot is written only by the thread that drew its index, and the vector is not resized,
    // so the slots need no lock. They are read after the joins.
    std::vector<std::optional<neural::VoiceCheck>> checks(folders.size());
    const auto started = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    // Several threads may call this at once, so the search's callback must bear concurrent calls.
    // Once one thread sets the flag, the others stop without asking the callback.
    auto interrupted = [&] {
        if (!stop && search.interrupted && search.interrupted())
            stop = true;
        return stop.load();
    };
    auto checkSome = [&] {
        for (std::size_t i; !interrupted() && (i = next++) < folders.size();) {
            std::chrono::milliseconds limit = kNaturalVoiceCheckLimit;
            // The bound covers the whole run, not each check: with a bound of 4000 ms and 2500 ms
            // gone, the next check gets at most 1500 ms.
            if (search.bound) {
                const auto left = *search.bound - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::steady_clock::now() - started);
                if (left.count() <= 0)
                    return;
                limit = std::min(limit, left);
            }
            neural::VoiceCheck check = neural::CheckVoice(workerProgram, folders[i].path, limit, interrupted);
            // Stopped by the bound, not by a hang of its own: not checked.
            if (check.interrupted || (check.end.how == WorkerEnd::How::Silent && limit < kNaturalVoiceCheckLimit))
                continue;
            checks[i] = std::move(check);
        }
    };
    const unsigned atOnce = std::min<std::size_t>(ChecksAtOnce(folders), folders.size());
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread checks folders too: for four at once, three threads
    // are started. If none can be started, the caller still works through the whole list.
    for (unsigned t = 1; t < atOnce; ++t) {
        try {
            threads.emplace_back(checkSome);
        } catch (const std::system_error&) {
            break;  // fewer at once
        }
    }
    checkSome();
    for (std::thread& thread : threads)
        thread.join();
    return checks;
}

// "说话人 3", or the name the name file gives speaker 3.
std::u16string SpeakerName(const neural::VoiceFolder& folder, unsigned speaker)
{
    const auto named = folder.speakerNames.find(speaker);
    if (named != folder.speakerNames.end())
        return Utf8ToUtf16Replacing(named->second);
    return u"说话人 " + Utf8ToUtf16Replacing(std::to_string(speaker));
}

}  // namespace

std::vector<VoiceInfo> VoicesOfFolder(const neural::VoiceFolder& folder, const neural::VoiceReport& report)
{
    std::vector<VoiceInfo> voices;
    // A report of 0 speakers still gives one voice, with speaker number 0.
    const unsigned speakers = std::max(1u, report.speakers);
    const std::u16string name = Utf8ToUtf16Replacing(folder.name);
    const std::u16string own = Utf8ToUtf16Replacing(folder.chineseName);
    NaturalVoiceInfo natural{folder.path, 0, report.sampleRate, ModelBytes(folder), {}};
    for (const neural::VoiceFile& file : folder.files)
        natural.files.push_back(file.path);
    for (unsigned speaker = 0; speaker < speakers; ++speaker) {
        VoiceInfo voice;
        // A single speaker has the plain id, such as "neural:name"; with several, the number is
        // added, as in "neural:name:3".
        voice.id = "neural:" + folder.name;
        voice.readsThroughFrontEnd = true;
        voice.natural = natural;
        voice.natural->speaker = speaker;
        if (speakers == 1) {
            voice.chineseName = own.empty() ? u"中文（" + name + u"）" : own;
            voice.englishName = name;
        } else {
            const std::u16string who = SpeakerName(folder, speaker);
            voice.id += ":" + std::to_string(speaker);
            voice.chineseName = own.empty() ? u"中文（" + name + u"，" + who + u"）" : own + u"（" + who + u"）";
            voice.englishName = name + u", speaker " + Utf8ToUtf16Replacing(std::to_string(speaker));
        }
        voices.push_back(std::move(voice));
    }
    return voices;
}

NaturalVoiceList FindNaturalVoices(const std::vector<neural::VoiceFolder>& folders, neural::VoiceCheckCache& cache,
                                   const std::string& workerProgram, const NaturalVoiceSearch& search)
{
    NaturalVoiceList list;
    const neural::CachedVoices sorted = neural::SortByCache(folders, cache);
    for (const neural::VoiceFolder& folder : sorted.unrecognised)
        if (folder.problem != neural::VoiceFolderProblem::Hidden)
            list.unrecognised.push_back(folder);
    // With nothing to offer or check, the worker program is not tried, and noWorker stays unset.
    if (sorted.usable.empty() && sorted.unchecked.empty() && sorted.failed.empty())
        return list;
    // The voices are checked and read by the worker program only; without
    // one of this build none is offered.
    const WorkerProgramCheck worker = CheckSynthesisWorkerProgram(workerProgram);
    // Returning here also leaves out the failures known from the cache, so the list gives the
    // worker as the reason instead.
    if (worker.outcome != WorkerProgramCheck::Outcome::Starts) {
        list.noWorker = worker;
        return list;
    }
    list.failed = sorted.failed;
    // The folders are offered in the order they were found.
    std::map<std::string, neural::VoiceReport> usable;
    // The result is dereferenced at once, which relies on SortByCache listing as usable only
    // folders the cache has a check of.
    for (const neural::VoiceFolder& folder : sorted.usable)
        usable[folder.path] = cache.Find(folder)->report;
    const std::vector<std::optional<neural::VoiceCheck>> checks = CheckAll(sorted.unchecked, workerProgram, search);
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const neural::VoiceFolder& folder = sorted.unchecked[i];
        if (!checks[i]) {
            list.notChecked.push_back(folder);
            continue;
        }
        // Passed and failed checks are both kept; a check that was not made never gets this far.
        cache.Keep(folder, *checks[i]);
        list.checked = true;
        if (checks[i]->usable)
            usable[folder.path] = checks[i]->report;
        else
            list.failed.emplace_back(folder, *checks[i]);
    }
    for (const neural::VoiceFolder& folder : folders) {
        const auto found = usable.find(folder.path);
        if (found == usable.end())
            continue;
        // SpeakItem divides by this rate, so a voice with a rate of 0 must not be offered.
        if (found->second.sampleRate == 0) {
            // A worker that passed a voice says its rate; one that did not is
            // not one of ours.
            neural::VoiceCheck unsaid;
            unsaid.end = {WorkerEnd::How::Exited, 0};
            unsaid.reason = "its check did not say the voice's sample rate";
            list.failed.emplace_back(folder, unsaid);
            continue;
        }
        for (VoiceInfo& voice : VoicesOfFolder(folder, found->second))
            list.voices.push_back(std::move(voice));
    }
    // A Chinese name two folders share is numbered, as the installed voices' are.
    std::set<std::u16string> names;
    // Three voices named X become X, X（2） and X（3）. The number is always added to the original
    // name, and one already taken is passed over.
    for (VoiceInfo& voice : list.voices) {
        const std::u16string shared = voice.chineseName;
        for (int n = 2; !names.insert(voice.chineseName).second; ++n)
            voice.chineseName = shared + u"（" + Utf8ToUtf16Replacing(std::to_string(n)) + u"）";
    }
    return list;
}

NaturalVoiceSplit SplitForNaturalVoice(std::uint64_t modelBytes, unsigned jobs, unsigned cores,
                                       std::uint64_t availableBytes)
{
    cores = std::max(1u, cores);
    NaturalVoiceSplit split;
    split.workers = jobs > 0 ? jobs : cores;
    // Example: 126 MiB of models with the 130 MiB overhead make 256 MiB, so half of 4 GiB holds 8
    // workers. An amount of 0 skips the limit, and at least one worker always remains.
    if (availableBytes > 0)
        split.workers = static_cast<unsigned>(std::clamp<std::uint64_t>(
            availableBytes / 2 / (modelBytes + kWorkerOverheadBytes), 1, split.workers));
    // 16 cores and 8 workers give 2 threads each; more workers than cores would give 0, hence the
    // minimum of 1.
    split.threads = std::max(1u, cores / split.workers);
    return split;
}

void SetNaturalVoiceSearch(NaturalVoiceSearch search)
{
    std::lock_guard lock(g_searchLock);
    g_search = std::move(search);
}

const NaturalVoiceList& NaturalVoices()
{
    // Initialised once, with concurrent first callers waiting for it, so settings changed later
    // have no effect.
    static const NaturalVoiceList list = [] {
        NaturalVoiceSearch search;
        {
            std::lock_guard lock(g_searchLock);
            search = g_search;
        }
        const std::string cachePath = neural::VoiceCheckCachePath();
        neural::VoiceCheckCache cache = neural::VoiceCheckCache::Read(cachePath);
        NaturalVoiceList found = FindNaturalVoices(neural::FindVoiceFolders(), cache, SynthesisWorkerProgram(), search);
        // The cache is written only if a check was made and is to be kept. An empty path, or a
        // failed write that left no error number, is reported as ENOENT, so that cacheError is not
        // 0.
        if (search.keepChecks && found.checked && (cachePath.empty() || !cache.Write(cachePath, found.cacheError)))
            found.cacheError = found.cacheError != 0 ? found.cacheError : ENOENT;
        return found;
    }();
    return list;
}

}  // namespace engine
