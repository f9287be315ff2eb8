#include "engine/neural/NeuralSynthesizer.h"

#include "engine/neural/ToneSandhi.h"
#include "engine/synthesis/MandarinFrontEnd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace engine::neural {

namespace {

// Larger than any published voice's tokens.txt or lexicon.txt (the largest,
// of the voices that read English too, hold a few megabytes).
constexpr std::uintmax_t kLargestTextFile = 64u << 20;

// Reads a whole file into memory, refusing it by its size before anything is read. An empty file
// gives an empty string, not an error.
Result<std::string> ReadTextFile(const std::string& path)
{
    std::error_code error;
    // With an error_code the call reports a missing or unreadable path by value instead of
    // throwing.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return Error::FromErrno(error.value(), path);
    if (size > kLargestTextFile)
        return Error(Failure::InvalidArgument, 0, path, "larger than a voice's text file can be");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened leaves the stream failed without having reached its end,
    // which tells it apart from one read to the last byte.
    if (!in && !in.eof())
        return Error(Failure::DeviceError, 0, path);
    return text.str();
}

// The generated lexicon in a file only this user can read, for the loader;
// removed once the model is loaded.
Result<std::string> WritePrivateFile(const std::string& text)
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/tembrix-lexicon-XXXXXX";
    // mkstemp replaces the six X's in place, so from here `path` holds the name of the file really
    // created.
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return Error::FromErrno(errno, path);
    std::size_t written = 0;
    // write may take only part of the text, so the loop goes on from the first byte not yet
    // written; a signal before anything was written just repeats the call.
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // errno is saved first because close and unlink may overwrite it.
            const int error = errno;
            close(fd);
            unlink(path.c_str());
            return Error::FromErrno(error, path);
        }
        written += static_cast<std::size_t>(n);
    }
    close(fd);
    return path;
}

// True for lower-case ASCII letters followed by one tone digit from 1 to 5: "hang2" passes, while
// "hang", "2" and "Hang2" do not. The size test comes first, so back() is not called on an empty
// word.
bool IsTonedSyllable(std::string_view word)
{
    return word.size() >= 2 && word.back() >= '1' && word.back() <= '5' &&
           std::all_of(word.begin(), word.end() - 1, [](char c) { return c >= 'a' && c <= 'z'; });
}

constexpr std::string_view kMarks = ",.!?;:";

}  // namespace

Result<std::unique_ptr<NeuralSynthesizer>> NeuralSynthesizer::Load(std::shared_ptr<const NeuralRuntime> runtime,
                                                                   const NeuralVoiceFiles& files,
                                                                   std::shared_ptr<const reading::Reader> reader,
                                                                   const reading::Dictionary& dictionary,
                                                                   const NeuralOptions& options)
{
    if (!runtime || !reader)
        return Error(Failure::NotReady);
    Result<std::string> tokens = ReadTextFile(files.tokens);
    if (!tokens.Ok())
        return tokens.GetError();
    std::string voiceLexicon;
    // A voice without a lexicon path goes on with an empty lexicon text.
    if (!files.lexicon.empty()) {
        Result<std::string> read = ReadTextFile(files.lexicon);
        if (!read.Ok())
            return read.GetError();
        voiceLexicon = std::move(read).Value();
    }
    std::unique_ptr<NeuralSynthesizer> self(new NeuralSynthesizer);
    self->m_runtime = std::move(runtime);
    self->m_reader = std::move(reader);
    self->m_family = files.family;
    const std::vector<std::string> syllables = FrontEndSyllables(dictionary);
    const std::unordered_set<std::string> symbols = ReadTokenSymbols(tokens.Value());
    // Kokoro's syllables are learned from the lexicon the voice came with; the other families are
    // mapped from the token symbols alone.
    const SyllableTable table = files.family == VoiceFamily::Kokoro
                                    ? LearnSyllables(voiceLexicon, dictionary, symbols, syllables)
                                    : MapSyllables(files.family, symbols, syllables);
    // The qualified name is needed: inside the class the member function UnmappedSyllables hides
    // the free one.
    self->m_unmapped = neural::UnmappedSyllables(table, syllables);
    if (table.empty())
        return Error(Failure::InvalidArgument, 0, files.tokens, "no syllable maps onto the voice's tokens");
    self->m_lexicon = std::make_unique<StandInLexicon>(table, voiceLexicon);

    Result<std::string> lexicon = WritePrivateFile(self->m_lexicon->Text());
    if (!lexicon.Ok())
        return lexicon.GetError();
    // The config only borrows the strings of `files` and `lexicon` through c_str(), so both must
    // stay alive and unchanged until CreateOfflineTts returns.
    SherpaOnnxOfflineTtsConfig config{};
    config.model.num_threads = std::max(1, options.threads);
    config.model.provider = "cpu";
    switch (files.family) {
    case VoiceFamily::Vits:
        config.model.vits.model = files.model.c_str();
        config.model.vits.tokens = files.tokens.c_str();
        config.model.vits.lexicon = lexicon.Value().c_str();
        // No eSpeak NG data even where the folder has some: with it the
        // library reads the text by eSpeak NG instead of the lexicon.
        break;
    case VoiceFamily::Matcha:
        config.model.matcha.acoustic_model = files.model.c_str();
        config.model.matcha.vocoder = files.vocoder.c_str();
        config.model.matcha.tokens = files.tokens.c_str();
        config.model.matcha.lexicon = lexicon.Value().c_str();
        config.model.matcha.data_dir = files.dataDir.c_str();
        break;
    case VoiceFamily::Kokoro:
        // Its Chinese lexicon is replaced by ours; Latin words go to the
        // eSpeak NG built into the library, as the model was trained.
        config.model.kokoro.model = files.model.c_str();
        config.model.kokoro.voices = files.voices.c_str();
        config.model.kokoro.tokens = files.tokens.c_str();
        config.model.kokoro.lexicon = lexicon.Value().c_str();
        config.model.kokoro.data_dir = files.dataDir.c_str();
        break;
    }
    if (options.noNoise) {
        // For a float, min() is the smallest positive normal value, not the most negative one, so
        // the scale stays above 0.
        config.model.vits.noise_scale = std::numeric_limits<float>::min();
        config.model.vits.noise_scale_w = std::numeric_limits<float>::min();
        config.model.matcha.noise_scale = std::numeric_limits<float>::min();
    }
    // One sentence a run: the pauses between clauses are the engine's, and a
    // piece is a clause.
    config.max_num_sentences = 1;
    config.silence_scale = 1;
    const SherpaOnnxFunctions& api = self->m_runtime->api;
    self->m_tts = api.CreateOfflineTts(&config);
    // Removed before the result is checked, so the file goes whether or not the model loaded. A
    // return added between writing the file and this line would leave it behind.
    unlink(lexicon.Value().c_str());
    if (!self->m_tts)
        return Error(Failure::InvalidArgument, 0, files.model, "the runtime refused the voice's files");
    self->m_sampleRate = api.OfflineTtsSampleRate(self->m_tts);
    // At least 1, because Generate clamps the speaker to 0..m_speakers - 1 and std::clamp needs a
    // range that is not reversed.
    self->m_speakers = std::max(1, api.OfflineTtsNumSpeakers(self->m_tts));
    return self;
}

NeuralSynthesizer::~NeuralSynthesizer()
{
    // m_tts is still null when Load gave up early. The members outlive this body, so the runtime's
    // functions can still be called here.
    if (m_tts)
        m_runtime->api.DestroyOfflineTts(m_tts);
}

// Gathers syllables into words and writes them out at each mark. For "yin2 hang2, hang2 zhang3."
// with words starting at items 0 and 2, the comma writes out the first word and adds a full-width
// comma; the final full stop writes out the second word and adds nothing, being on the last item.
std::string NeuralSynthesizer::VoiceText(std::string_view mandarin, const std::vector<bool>& wordStarts,
                                         std::vector<std::string>& unsaid) const
{
    std::string out;
    // The syllables said without a pause, each word's apart.
    std::vector<std::vector<std::string>> run;
    auto endRun = [&] {
        for (std::vector<std::string>& word : run) {
            if (m_family != VoiceFamily::Vits)
                ApplyThirdToneSandhi(word);
            for (const std::string& syllable : word) {
                const std::string_view standIn = m_lexicon->StandIn(syllable);
                if (standIn.empty())
                    unsaid.push_back(syllable);
                else
                    out.append(standIn);
            }
        }
        run.clear();
    };
    std::istringstream items{std::string(mandarin)};
    std::vector<std::string> all;
    for (std::string item; items >> item;)
        all.push_back(std::move(item));
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string item = all[i];
        std::size_t marks = item.size();
        // Peels marks off the end only, so "hang2," becomes "hang2" and ",". An item made of marks
        // alone leaves an empty item and still ends the run.
        while (marks > 0 && kMarks.find(item[marks - 1]) != std::string_view::npos)
            --marks;
        const std::string mark = item.substr(marks);
        item.erase(marks);
        if (IsTonedSyllable(item)) {
            // wordStarts is indexed by item, unread characters included. A syllable beyond its end
            // starts a word of its own, as does the first one after a mark.
            if (run.empty() || i >= wordStarts.size() || wordStarts[i])
                run.emplace_back();
            run.back().push_back(item);
        } else if (!item.empty()) {
            unsaid.push_back(item);  // a character the front end has no reading for
        }
        if (mark.empty())
            continue;
        endRun();
        // A pause inside the piece, in the voice's own punctuation; the
        // pause at its end is the engine's silence.
        if (i + 1 < all.size() && !out.empty())
            out += mark.find_first_of(",;:") == 0 ? "\xef\xbc\x8c" : "\xe3\x80\x82";  // ， or 。
    }
    endRun();
    return out;
}

Result<std::vector<float>> NeuralSynthesizer::Generate(const std::string& text, int speaker, double speed) const
{
    std::vector<float> samples;
    if (text.empty())
        return samples;
    SherpaOnnxGenerationConfig generation{};
    generation.silence_scale = 1;  // every sample as the model made it
    generation.speed = static_cast<float>(speed > 0 ? speed : 1.0);
    // A speaker out of range becomes the nearest one: with 3 speakers, 5 gives 2 and -1 gives 0.
    generation.sid = std::clamp(speaker, 0, m_speakers - 1);
    const SherpaOnnxFunctions& api = m_runtime->api;
    const SherpaOnnxGeneratedAudio* audio =
        api.OfflineTtsGenerateWithConfig(m_tts, text.c_str(), &generation, nullptr, nullptr);
    if (!audio)
        return samples;  // the library makes none for a text without a token
    // The samples are copied out before the library's audio is destroyed below, since they belong
    // to it.
    if (audio->samples && audio->n > 0)
        samples.assign(audio->samples, audio->samples + audio->n);
    api.DestroyOfflineTtsGeneratedAudio(audio);
    return samples;
}

Result<NeuralPiece> NeuralSynthesizer::Speak(std::u16string_view piece, std::u16string_view before,
                                             std::u16string_view after, const reading::UserDictionary* words,
                                             int speaker, double speed) const
{
    return Speak(SpeakInContext(*m_reader, piece, before, after, words), speaker, speed);
}

Result<NeuralPiece> NeuralSynthesizer::Speak(const std::vector<reading::SpokenPart>& parts, int speaker,
                                             double speed) const
{
    NeuralPiece out;
    std::string text;  // for the voice, not yet said
    // Sends the gathered text to the voice and empties it. Empty text gives no samples and so no
    // entry, which lets it be called before every English part and at the end without a check.
    auto say = [&]() -> Result<> {
        Result<std::vector<float>> samples = Generate(text, speaker, speed);
        text.clear();
        if (!samples.Ok())
            return samples.GetError();
        if (!samples.Value().empty())
            out.speech.push_back({NeuralSpeech::Kind::Samples, std::move(samples).Value(), {}});
        return {};
    };
    for (const reading::SpokenPart& part : parts) {
        if (part.language == reading::SpokenPart::Language::Mandarin) {
            const std::string said = VoiceText(part.text, part.wordStarts, out.unsaid);
            if (!said.empty())
                text += (text.empty() ? "" : " ") + said;
            continue;
        }
        // Latin words go to the voice when its lexicon has every one of
        // them; Kokoro's eSpeak NG reads them all.
        bool known = true;
        std::istringstream latin(part.text);
        // One unknown word sends the whole part to the English voice. Only the copy used for the
        // lookup is lower-cased; the voice gets the part as written.
        for (std::string word; m_family != VoiceFamily::Kokoro && known && latin >> word;) {
            std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
            known = m_lexicon->HasWord(word);
        }
        if (known) {
            text += (text.empty() ? "" : " ") + part.text;
            continue;
        }
        // What was gathered must be said before the English entry is added, or the order is lost:
        // Mandarin, an unknown Latin part, Mandarin gives Samples, English, Samples.
        if (Result<> said = say(); !said.Ok())
            return said.GetError();
        out.speech.push_back({NeuralSpeech::Kind::English, {}, part.text});
    }
    if (Result<> said = say(); !said.Ok())
        return said.GetError();
    return out;
}

}  // namespace engine::neural
