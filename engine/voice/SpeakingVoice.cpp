#include "engine/voice/SpeakingVoice.h"

#include "engine/synthesis/EspeakEngine.h"
#include "engine/synthesis/MandarinFrontEnd.h"
#include "engine/synthesis/PartSynthesis.h"
#include "engine/synthesis/Pauses.h"
#include "engine/synthesis/SpeechText.h"
#include "engine/voice/FrontEndParts.h"
#include "engine/voice/NaturalVoices.h"
#include "engine/voice/SampleConverter.h"
#include "platform/base/AvailableMemory.h"
#include "reading/SharedDictionary.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>

namespace engine {

namespace {

// Names the calling thread for the failures of what it queues. Unlike thread
// ids, these numbers are never reused when threads end and others start.
std::uint64_t CallerId()
{
    static std::atomic<std::uint64_t> next{1};
    thread_local const std::uint64_t id = next++;
    return id;
}

// How far around a cut the front end looks for the rest of a word: longer
// than any word it knows.
constexpr std::size_t kWordReach = 8;

// How far before the first sound after a pause a timed place is put: 25 ms
// (a fortieth of the synthesiser's rate).
constexpr std::uint64_t kTimedLeadsASecond = 40;

// Synthesises the pieces one after another on this process's own engine.
Result<> SynthesizeHere(const SynthesisWorkers::NextPiece& next, const SynthesisWorkers::PieceStarts& starts,
                        const SynthesisWorkers::Audio& audio, const SynthesisWorkers::Cancelled& stopped)
{
    SynthesisPiece piece;
    while (!stopped() && next(piece)) {
        starts(piece);
        for (const SynthesisPart& part : piece.parts) {
            if (stopped())
                break;
            Result<> spoken = SynthesizePart(part, audio);
            if (!spoken.Ok())
                return spoken;
        }
    }
    return {};
}

}  // namespace

int WordsPerMinute(int rate)
{
    // Chosen by measuring the length of Mandarin read through the front end
    // (bench/RateBench.cpp): from 0 upwards each step is faster by the tenth
    // root of three, from 0 downwards each is slower by equal ratios down to
    // the engine's slowest. At 450 words a minute and above eSpeak NG speeds
    // up in another way, which for Mandarin is slower than just below 450;
    // so +1 to +9 stay below it, and only +10 is three times the usual speed.
    static constexpr std::array<int, kFastestRate - kSlowestRate + 1> kSpeeds = {
        EspeakEngine::kSlowestWordsPerMinute, 91, 98, 106, 114, 123, 131, 142, 153, 164,
        EspeakEngine::kNormalWordsPerMinute, 193, 211, 230, 250, 273, 296, 322, 355, 391,
        3 * EspeakEngine::kNormalWordsPerMinute};
    return kSpeeds[static_cast<std::size_t>(std::clamp(rate, kSlowestRate, kFastestRate) - kSlowestRate)];
}

Result<std::shared_ptr<Voice>> CreateVoice(const VoiceOptions& options)
{
    Result<std::shared_ptr<SpeakingVoice>> voice = SpeakingVoice::Create(options);
    if (!voice.Ok())
        return voice.GetError();
    return std::shared_ptr<Voice>(std::move(voice).Value());
}

bool SpeakingVoice::EndsWithEllipsis(std::u16string_view piece)
{
    while (!piece.empty() && std::u16string_view(u" \t\r\n\u3000”’」』）)\"'").find(piece.back()) != std::u16string_view::npos)
        piece.remove_suffix(1);
    return piece.ends_with(u"…") || piece.ends_with(u"⋯") || piece.ends_with(u"...");
}

Result<std::shared_ptr<SpeakingVoice>> SpeakingVoice::Create(const VoiceOptions& options)
{
    if (Result<> started = EspeakEngine::Instance().Initialize(); !started.Ok())
        return started.GetError();
    try {
        return std::shared_ptr<SpeakingVoice>(new SpeakingVoice(options));  // starts the voice's thread
    } catch (const std::system_error&) {
        return Error{Failure::NoThread};
    }
}

SpeakingVoice::SpeakingVoice(const VoiceOptions& options) : m_options(options)
{
    if (!InstalledVoices().empty())
        m_voice = InstalledVoices().front();
    m_thread = std::thread([this] { Run(); });
}

SpeakingVoice::~SpeakingVoice()
{
    Purge();
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void SpeakingVoice::SetVoice(const VoiceInfo& voice)
{
    std::lock_guard lock(m_lock);
    m_voice = voice;
}

void SpeakingVoice::SetUserDictionary(std::shared_ptr<const reading::UserDictionary> words)
{
    std::lock_guard lock(m_lock);
    m_userWords = std::move(words);
}

VoiceInfo SpeakingVoice::CurrentVoice() const
{
    std::lock_guard lock(m_lock);
    return m_voice;
}

void SpeakingVoice::SetRate(int rate)
{
    m_rate = std::clamp(rate, kSlowestRate, kFastestRate);
}

Result<> SpeakingVoice::SetVolume(unsigned volume)
{
    if (volume > 100)
        return Error{Failure::InvalidArgument};
    m_volume = volume;
    return {};
}

void SpeakingVoice::Purge()
{
    std::deque<Item> dropped;
    std::shared_ptr<Output> speakingTo;
    {
        std::lock_guard lock(m_lock);
        dropped.swap(m_queue);
        ++m_purges;
        speakingTo = m_speakingTo;
    }
    m_changed.notify_all();
    // A device waiting for room stops waiting and drops what it holds.
    if (speakingTo)
        speakingTo->Abort();
    // The dropped texts end here, and release their outputs, outside the lock.
    for (const Item& item : dropped)
        if (item.observer)
            item.observer->SpeechEnded({});
}

Result<> SpeakingVoice::Speak(std::u16string text, std::shared_ptr<Output> output,
                              std::shared_ptr<SpeechObserver> observer)
{
    if (!output)
        return Error{Failure::InvalidArgument};
    // A device connects now, so that a missing sound server fails this call;
    // a file that can no longer be written fails it too.
    if (Result<> prepared = output->PrepareForSpeech(); !prepared.Ok())
        return prepared;
    Item item{std::move(text), std::move(output), std::move(observer), {}, {}, CallerId()};
    {
        std::lock_guard lock(m_lock);
        item.voice = m_voice;
        item.userWords = m_userWords;
        m_queue.push_back(std::move(item));
    }
    m_changed.notify_all();
    return {};
}

Result<> SpeakingVoice::TakeFailureOfCaller()
{
    const auto mine = std::find_if(m_failures.begin(), m_failures.end(),
                                   [caller = CallerId()](const PendingFailure& f) { return f.caller == caller; });
    if (mine == m_failures.end())
        return {};
    const Result<> result = mine->result;
    m_failures.erase(mine);
    return result;
}

Result<> SpeakingVoice::WaitUntilDone()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    return TakeFailureOfCaller();
}

std::optional<Result<>> SpeakingVoice::WaitUntilDone(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    if (!m_changed.wait_for(lock, timeout, [this] { return m_queue.empty() && !m_busy; }))
        return std::nullopt;
    return TakeFailureOfCaller();
}

void SpeakingVoice::Run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) {
            // The workers were started by this thread and end with it.
            lock.unlock();
            m_workers.reset();
            m_naturalWorkers.reset();
            break;
        }
        Item item = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        m_speakingTo = item.output;
        const std::uint64_t generation = m_purges;
        lock.unlock();

        Result<> result = SpeakItem(item, generation);

        lock.lock();
        const bool purged = m_purges != generation;
        const bool moreForThisOutput = !purged && !m_queue.empty() && m_queue.front().output == item.output;
        lock.unlock();
        // A device plays out (or, after a purge, drops) what it holds once no
        // more speech follows for it; a file makes all it holds readable.
        if (!moreForThisOutput)
            result = FirstFailure(result, item.output->EndOfSpeech(purged));
        if (item.observer)
            item.observer->SpeechEnded(result);
        // The output is released before the voice reports itself idle, so the
        // caller's own release of a file is its last and closes it.
        item.output.reset();
        item.observer.reset();

        lock.lock();
        std::shared_ptr<Output> finished = std::move(m_speakingTo);
        lock.unlock();
        finished.reset();
        lock.lock();
        if (!result.Ok()) {
            const bool callerHasOne = std::any_of(m_failures.begin(), m_failures.end(),
                                                  [&](const PendingFailure& f) { return f.caller == item.caller; });
            if (!callerHasOne)
                m_failures.push_back({item.caller, result});
        }
        m_busy = false;
        m_changed.notify_all();
    }
}

SynthesisWorkers* SpeakingVoice::WorkersFor(const Output& output)
{
    const unsigned jobs = m_options.synthesisJobs > 0 ? m_options.synthesisJobs : SynthesisJobsForThisMachine();
    // A file is read by engines that have read nothing before its text, one
    // job or many, so that it sounds the same whatever was read before it.
    if (output.PlaysLive())
        return nullptr;
    if (!m_workers || m_workers->Count() != jobs) {
        std::string program = m_options.workerProgram.empty() ? SynthesisWorkerProgram() : m_options.workerProgram;
        if (program.empty())
            return nullptr;
        m_workers = std::make_unique<SynthesisWorkers>(
            SynthesisWorkerOptions{std::move(program), jobs, m_options.workerHangTimeout});
    }
    if (m_workers->EnsureStarted())
        return m_workers.get();
    if (m_workers->OtherBuild()) {
        std::lock_guard lock(m_lock);
        m_refusedWorker = m_workers->OtherBuild();
    }
    return nullptr;
}

SynthesisWorkers* SpeakingVoice::NaturalWorkersFor(const NaturalVoiceInfo& voice, unsigned& threads)
{
    // The split is made once for a voice, when its workers start: the memory
    // available changes from one text to the next, and workers made again
    // for it would load the voice again.
    if (!m_naturalWorkers || m_naturalWorkersVoice != voice.folder) {
        std::string program = m_options.workerProgram.empty() ? SynthesisWorkerProgram() : m_options.workerProgram;
        if (program.empty())
            return nullptr;
        m_naturalSplit = SplitForNaturalVoice(voice.modelBytes, m_options.synthesisJobs, SynthesisJobsForThisMachine(),
                                              AvailableMemoryBytes());
        m_naturalWorkersVoice = voice.folder;
        m_naturalWorkers = std::make_unique<SynthesisWorkers>(
            SynthesisWorkerOptions{std::move(program), m_naturalSplit.workers, m_options.workerHangTimeout});
    }
    threads = m_naturalSplit.threads;
    return m_naturalWorkers->EnsureStarted() ? m_naturalWorkers.get() : nullptr;
}

std::optional<WorkerProgramCheck> SpeakingVoice::RefusedWorkerProgram() const
{
    std::lock_guard lock(m_lock);
    return m_refusedWorker;
}

Result<> SpeakingVoice::SpeakItem(const Item& item, std::uint64_t generation)
{
    Output& output = *item.output;
    const Result<OutputLayout> layout = output.Layout();
    if (!layout.Ok())
        return layout.GetError();
    const std::optional<NaturalVoiceInfo>& natural = item.voice.natural;
    // The synthesiser's rate: eSpeak NG's, or the natural voice's own.
    const unsigned sourceRate = natural ? natural->sampleRate : EspeakEngine::kSampleRate;
    const unsigned channels = layout->channels;
    SampleConverter converter(sourceRate, layout->rate, channels);
    if (!converter.IsValid())
        return Error{Failure::UnsupportedFormat};
    // A natural voice is read by workers only, which alone load its models;
    // eSpeak NG's voices are read here for a device.
    unsigned naturalThreads = 1;
    SynthesisWorkers* workers = natural ? NaturalWorkersFor(*natural, naturalThreads) : WorkersFor(output);
    if (natural && !workers)
        return Error(Failure::NoEngine, 0, {}, "natural voices are read by the synthesis worker program, which cannot start");

    std::vector<std::int16_t> frames;
    Result<> writeStatus = output.Status();
    auto deliver = [&]() -> bool {
        if (!frames.empty() && writeStatus.Ok())
            writeStatus = output.Write(frames.data(), frames.size() / channels);
        frames.clear();
        return writeStatus.Ok();
    };
    auto stopped = [&] { return m_purges != generation || !writeStatus.Ok(); };

    // Mandarin and natural voices read what the front end decides; the
    // others read the text themselves. The front end runs here, once,
    // whoever synthesises.
    const std::string& engineVoice = item.voice.engineVoice;
    const std::shared_ptr<const reading::Reader> reader = ReaderForVoice(natural ? kMandarinVoice : engineVoice);
    if (natural && !reader)
        return Error(Failure::NoEngine, 0, reading::DictionaryPath(), "the reading dictionary cannot be loaded");
    const std::string englishVoice = EnglishVoiceFor(engineVoice);
    const std::vector<std::size_t> timed = item.observer ? item.observer->TimedPositions() : std::vector<std::size_t>{};
    SynthesisWorkers::NextPiece nextPiece;
    // The voice's own pauses: pieces of bounded length, cut at each timed
    // place, so that a piece starts there.
    SpeechTextPieces pieces(item.text, kSpeechPieceUnits, reader ? std::vector<std::size_t>{} : timed);
    // The front end's: the text read clause by clause, each followed by its
    // pause, whatever is timed. A clause longer than a piece is read in
    // pieces with no pause between them.
    TextClauses clauses(item.text, item.observer ? item.observer->ChapterStarts() : std::vector<std::size_t>{},
                        item.observer && item.observer->ChapterFollows());
    // A text cut from a longer one reads the words across its ends as there.
    const std::u16string before = item.observer ? item.observer->TextBefore() : std::u16string();
    const std::u16string after = item.observer ? item.observer->TextAfter() : std::u16string();
    TextClause clause;
    std::optional<SpeechTextPieces> clausePieces;
    bool sounded = false;           // whether any piece so far has words
    std::uint32_t lastSilence = 0;  // the silence after the last piece with words
    std::uint32_t quietBefore = 0;  // the silence since then
    if (!reader) {
        nextPiece = [&](SynthesisPiece& out) {
            const std::size_t start = pieces.Position();
            std::u16string_view piece;
            bool endsClause = false;
            if (!pieces.Next(piece, endsClause))
                return false;
            out.position = static_cast<unsigned long>(start);
            out.length = static_cast<unsigned long>(pieces.Position() - start);
            out.timedEnd = out.position + out.length;
            // Inside the text a piece that ends a sentence keeps its pause; the
            // text's own end has none, as when eSpeak NG reads a text whole.
            // A text that trails off (他说……) ends with the pause an ellipsis makes.
            const bool endPause = pieces.AtEnd() ? EndsWithEllipsis(piece) : endsClause;
            out.parts.clear();
            SynthesisPart part;
            part.text = SpeechTextToUtf8(piece);
            part.voice = engineVoice;
            part.wordsPerMinute = WordsPerMinute(m_rate);
            part.endPause = endPause;
            out.parts.push_back(std::move(part));
            return true;
        };
    } else {
        nextPiece = [&](SynthesisPiece& out) {
            if (!clausePieces || clausePieces->AtEnd()) {
                if (!clauses.Next(clause))
                    return false;
                clausePieces.emplace(std::u16string_view(item.text).substr(clause.start, clause.end - clause.start));
            }
            const std::size_t start = clause.start + clausePieces->Position();
            std::u16string_view piece;
            bool endsClause = false;
            clausePieces->Next(piece, endsClause);
            const bool lastOfClause = clausePieces->AtEnd();
            out.position = static_cast<unsigned long>(start);
            out.length = static_cast<unsigned long>(piece.size());
            out.timedEnd = out.position + out.length;
            if (lastOfClause)
                out.timedEnd = std::max(out.position + 1, std::min<unsigned long>(out.timedEnd, clause.wordsEnd));
            const int rate = m_rate;
            const PartSpeaker speaker{engineVoice, englishVoice, natural ? &*natural : nullptr, naturalThreads,
                                      WordsPerMinute(rate)};
            // A long clause is read in pieces: the words across their cuts, as
            // across the ends of a text cut from a longer one, read as in the whole.
            const std::u16string_view text = item.text;
            const std::size_t end = start + piece.size();
            const std::size_t reach = std::min(start, kWordReach);
            const std::u16string_view wordsBefore = start == 0 ? std::u16string_view(before)
                                                               : text.substr(start - reach, reach);
            const std::u16string_view wordsAfter = end == text.size() ? std::u16string_view(after)
                                                                      : text.substr(end, kWordReach);
            out.parts = PartsFor(SpeakInContext(*reader, piece, wordsBefore, wordsAfter, item.userWords.get()), speaker);
            const std::uint32_t pause =
                lastOfClause ? PauseSamples(clause.pause, rate, m_options.pauseScale, sourceRate) : 0;
            out.quietBefore = quietBefore;
            if (!out.parts.empty()) {
                out.parts.back().silenceAfter = pause;
                sounded = true;
                lastSilence = pause;
                quietBefore = pause;
            } else if (sounded && pause > lastSilence) {
                // Nothing to say between two pauses (a line of asterisks): they
                // are one run of marks, and the longer pause stands.
                out.parts.push_back(SilencePart(speaker, pause - lastSilence));
                quietBefore += pause - lastSilence;
                lastSilence = pause;
            }
            return true;
        };
    }
    // Every piece's audio follows the one before it, so the samples made so
    // far tell where a piece starts; counted before resampling, they need not
    // wait for the converter's delay.
    std::uint64_t samplesMade = 0;
    std::size_t nextTimed = 0;
    auto pieceStarts = [&](const SynthesisPiece& piece) {
        if (!item.observer)
            return;
        // A place after a pause is put a little before the sound, so that
        // a player that jumps there, or a lossy encoder's spread, does not
        // clip the sound's start.
        const std::uint64_t lead = std::min<std::uint64_t>(piece.quietBefore, sourceRate / kTimedLeadsASecond);
        const std::uint64_t frame = (samplesMade - lead) * layout->rate / sourceRate;
        const std::size_t end = piece.position + piece.length;
        auto reached = [&](std::size_t place) {
            item.observer->PieceStarted(place, end > place ? end - place : 0, frame);
        };
        while (nextTimed < timed.size() && timed[nextTimed] < piece.position)
            reached(timed[nextTimed++]);
        item.observer->PieceStarted(piece.position, piece.length, frame);
        for (; nextTimed < timed.size() && timed[nextTimed] < piece.timedEnd; ++nextTimed)
            if (timed[nextTimed] != piece.position)
                reached(timed[nextTimed]);
    };
    auto audio = [&](const std::int16_t* samples, std::size_t count) {
        if (stopped())
            return false;
        samplesMade += count;
        converter.Process(samples, count, m_volume, frames);
        return deliver();
    };

    // A natural voice's workers are kept when the text is stopped, with the
    // voice they loaded, for the next preview.
    const Result<> synthesized = workers ? workers->Synthesize(nextPiece, pieceStarts, audio, stopped, natural.has_value())
                                         : SynthesizeHere(nextPiece, pieceStarts, audio, stopped);
    if (!synthesized.Ok())
        return synthesized;
    if (stopped())
        return writeStatus;
    converter.Finish(frames);
    deliver();
    return writeStatus;
}

}  // namespace engine
