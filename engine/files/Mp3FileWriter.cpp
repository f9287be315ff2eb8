// MP3 files: LAME encodes, at a variable bit rate that suits speech (about
// 50 kbit/s for mono at 22 kHz); the tags are an ID3v2.3 tag in UTF-16 made
// by TagLib, which every common player reads in Chinese, with the cover as
// its front cover picture (APIC). The speech is encoded on every core, in
// runs that encoders of their own make (EncodingRuns.h), joined frame after
// frame (Mp3Frames.h) behind one Xing and LAME tag with the whole stream's
// length, table of contents and gapless figures.

#include "platform/base/OneLine.h"
#include "platform/base/Utf.h"
#include "engine/files/ChapterMarks.h"
#include "engine/files/EncodedFileWriter.h"
#include "engine/files/EncodingRuns.h"
#include "engine/files/Mp3Frames.h"

#include <lame/lame.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/commentsframe.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace engine {

namespace {

// LAME's variable bit rate quality (0 best, 9 smallest) and its speed of
// encoding (0 slowest, 9 fastest): small files for speech, quickly made.
// LAME's default variable bit rate mode is its fastest mode, faster than a
// constant or average bit rate, and in it LAME takes no speed past 7. Short
// blocks stay allowed: without them LAME is a fifth faster, but the noise
// just before a consonant starts is about 9 dB louder.
constexpr float kVbrQuality = 8.0f;
constexpr int kEncodingQuality = 7;

// The tag at the start of the file. Chapters are CHAP frames under one
// ordered, top-level CTOC frame; their times (milliseconds, one more start
// than chapters: the end of the audio) change only the frames' values, so a
// tag made again with the real times has the size of the first.
TagLib::ByteVector Id3Tag(const AudioFileTags& tags, const std::vector<std::uint32_t>& chapterMs)
{
    TagLib::ID3v2::Tag tag;
    auto textFrame = [](const char* id, const std::string& utf8) {
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), TagLib::String::UTF16);
        frame->setText(TagLib::String(utf8, TagLib::String::UTF8));
        return frame;
    };
    auto add = [&](const char* id, const std::string& utf8) {
        if (!utf8.empty())
            tag.addFrame(textFrame(id, utf8));  // the tag owns it
    };
    add("TIT2", Utf16ToUtf8(AsOneLine(tags.title)));
    add("TALB", Utf16ToUtf8(AsOneLine(tags.album)));
    add("TPE1", Utf16ToUtf8(AsOneLine(tags.artist)));
    add("TCON", Utf16ToUtf8(AsOneLine(tags.genre)));
    // The track's number, and of how many: "3/13".
    if (tags.track > 0)
        add("TRCK", std::to_string(tags.track) + (tags.trackTotal > 0 ? "/" + std::to_string(tags.trackTotal) : ""));
    if (const std::string comment = Utf16ToUtf8(AsOneLine(tags.comment)); !comment.empty()) {
        auto* frame = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF16);
        frame->setLanguage("chi");
        frame->setText(TagLib::String(comment, TagLib::String::UTF8));
        tag.addFrame(frame);
    }
    if (tags.cover) {
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setMimeType(tags.cover->mimeType);
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        picture->setPicture(TagLib::ByteVector(tags.cover->bytes.data(), static_cast<unsigned>(tags.cover->bytes.size())));
        tag.addFrame(picture);
    }
    if (!tags.chapterTitles.empty()) {
        constexpr std::uint32_t kNoOffset = 0xFFFFFFFF;  // times, not byte offsets, place them
        TagLib::ByteVectorList children;
        for (std::size_t i = 0; i < tags.chapterTitles.size(); ++i) {
            const TagLib::ByteVector id(("chp" + std::to_string(i)).c_str());
            TagLib::ID3v2::FrameList title;
            title.append(textFrame("TIT2", Utf16ToUtf8(AsOneLine(tags.chapterTitles[i]))));
            tag.addFrame(new TagLib::ID3v2::ChapterFrame(id, chapterMs[i], chapterMs[i + 1], kNoOffset, kNoOffset,
                                                         title));
            children.append(id);
        }
        auto* contents = new TagLib::ID3v2::TableOfContentsFrame("toc", children);
        contents->setIsTopLevel(true);
        contents->setIsOrdered(true);
        tag.addFrame(contents);
    }
    return tag.isEmpty() ? TagLib::ByteVector() : tag.render(TagLib::ID3v2::v3);
}

// What a run's encoder needs before and after the run, in frames of the
// codec: enough for its psychoacoustics and its transform's overlap to reach
// the run from the same samples as one encoder would, and its own delay.
constexpr std::uint64_t kLeadInFrames = 8;
constexpr std::uint64_t kLeadOutFrames = 4;

struct Mp3Settings {
    unsigned rate = 0;
    unsigned channels = 1;
};

// A LAME encoder as every one of a file is set. With `reservoir` false its
// frames keep all their main data to themselves (a run that cannot take
// from the run before); with `vbrTag` it makes the frame of the Xing tag.
lame_global_flags* MakeLame(const Mp3Settings& settings, bool reservoir, bool vbrTag)
{
    lame_global_flags* lame = lame_init();
    if (!lame)
        return nullptr;
    lame_set_in_samplerate(lame, static_cast<int>(settings.rate));
    lame_set_out_samplerate(lame, static_cast<int>(settings.rate));
    lame_set_num_channels(lame, static_cast<int>(settings.channels));
    lame_set_mode(lame, settings.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame, vbr_default);
    lame_set_VBR_quality(lame, kVbrQuality);
    lame_set_quality(lame, kEncodingQuality);
    lame_set_bWriteVbrTag(lame, vbrTag ? 1 : 0);
    lame_set_disable_reservoir(lame, reservoir ? 0 : 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return nullptr;
    }
    return lame;
}

// A run's frames, and what the file needs of the encoder that made them.
struct Mp3EncodedRun {
    Mp3Run frames;
    std::uint32_t padding = 0;  // the last run's: the frames of audio its encoder added at the end
    Run source;                 // kept until the run is joined, in case it must be encoded again
};

// Encodes `input` (interleaved frames) into `out`, and takes the whole frames made.
bool EncodeInto(lame_global_flags* lame, const Mp3Settings& settings, const std::int16_t* input, std::size_t frames,
                std::vector<std::uint8_t>& bytes, std::vector<Mp3Frame>& out)
{
    constexpr std::size_t kChunkFrames = 8192;
    std::vector<unsigned char> buffer(kChunkFrames * 5 / 4 + 7200);  // LAME's worst case
    for (std::size_t at = 0; at < frames; at += kChunkFrames) {
        const int count = static_cast<int>(std::min(kChunkFrames, frames - at));
        const short* samples = input + at * settings.channels;
        const int made =
            settings.channels == 1
                ? lame_encode_buffer(lame, samples, nullptr, count, buffer.data(), static_cast<int>(buffer.size()))
                : lame_encode_buffer_interleaved(lame, const_cast<short*>(samples), count, buffer.data(),
                                                 static_cast<int>(buffer.size()));
        if (made < 0)
            return false;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + made);
        std::vector<Mp3Frame> taken = TakeMp3Frames(bytes);
        out.insert(out.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    }
    return true;
}

// The frames of `run` that are the run's own, from an encoder of its own: its
// frames are those of the one grid of the stream, from where its input starts.
Result<Mp3EncodedRun> EncodeMp3Run(const Mp3Settings& settings, Run run, bool reservoir)
{
    lame_global_flags* lame = MakeLame(settings, reservoir, false);
    if (!lame)
        return Error{Failure::OutOfMemory};
    const auto frameSamples = static_cast<std::uint64_t>(lame_get_framesize(lame));
    std::vector<std::uint8_t> bytes;
    std::vector<Mp3Frame> frames;
    bool encoded = EncodeInto(lame, settings, run.input.data(), run.input.size() / settings.channels, bytes, frames);
    if (encoded) {
        std::vector<unsigned char> buffer(7200);
        const int made = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
        encoded = made >= 0;
        if (encoded) {
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + made);
            std::vector<Mp3Frame> taken = TakeMp3Frames(bytes);
            frames.insert(frames.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
        }
    }
    Mp3EncodedRun result;
    result.padding = run.last ? static_cast<std::uint32_t>(lame_get_encoder_padding(lame)) : 0;
    lame_close(lame);
    if (!encoded || !bytes.empty())
        return Error{Failure::Failed};
    const std::uint64_t offset = run.inputStart / frameSamples;
    const std::size_t first = static_cast<std::size_t>(run.start / frameSamples - offset);
    const std::size_t past = run.last ? frames.size() : static_cast<std::size_t>(run.end / frameSamples - offset);
    result.frames = KeepMp3Frames(frames, first, past);
    run.input.clear();  // only its place is kept, for encoding it again
    result.source = std::move(run);
    return result;
}

class Mp3FileWriter final : public EncodedFileWriter {
public:
    ~Mp3FileWriter() override
    {
        (void)Close();
    }

    Result<> Open(const std::string& path, FilePlace place, unsigned rate, unsigned channels, const AudioFileTags& tags,
                  const EncodingOptions& encoding)
    {
        m_settings = {rate, channels};
        // The frame of the Xing and LAME tag, as LAME makes it for the first
        // frames of a stream: it goes before the audio, and gets the figures
        // of the whole stream at the end.
        lame_global_flags* lame = MakeLame(m_settings, true, true);
        if (!lame)
            return Error{Failure::UnsupportedFormat};
        const std::uint64_t frameSamples = static_cast<std::uint64_t>(lame_get_framesize(lame));
        {
            std::vector<std::uint8_t> bytes;
            std::vector<Mp3Frame> frames;
            const std::vector<std::int16_t> silence(frameSamples * channels, 0);
            unsigned char buffer[7200];
            if (EncodeInto(lame, m_settings, silence.data(), frameSamples, bytes, frames))
                (void)lame_encode_flush(lame, buffer, sizeof buffer);
            m_tagFrame.resize(2880);
            m_tagFrame.resize(lame_get_lametag_frame(lame, m_tagFrame.data(), m_tagFrame.size()));
        }
        lame_close(lame);
        if (m_tagFrame.empty() || !ReadMp3Header(m_tagFrame))
            return Error{Failure::UnsupportedFormat};

        if (Result<> hr = m_out.Create(path, place); !hr.Ok())
            return hr;
        m_rate = rate;
        m_tags = tags;
        const TagLib::ByteVector tag = Id3Tag(tags, std::vector<std::uint32_t>(tags.chapterTitles.size() + 1, 0));
        Result<> hr = m_out.Append(tag.data(), tag.size());
        m_tagStart = m_out.Size();
        if (hr.Ok())
            hr = m_out.Append(m_tagFrame.data(), m_tagFrame.size());
        m_framesEnd = m_out.Size();
        if (!hr.Ok()) {
            m_out.Discard();
            return hr;
        }
        const Mp3Settings settings = m_settings;
        m_runs = std::make_unique<RunEncoding<Mp3EncodedRun>>(
            ShapeOfRuns(encoding, rate, channels, frameSamples, kLeadInFrames * frameSamples,
                        kLeadOutFrames * frameSamples),
            EncoderThreads(encoding), [settings](Run&& run) { return EncodeMp3Run(settings, std::move(run), true); },
            [this](Mp3EncodedRun&& run) { return Join(std::move(run)); });
        m_open = true;
        return {};
    }

    Result<> Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        if (!m_status.Ok())
            return m_status;
        if (Result<> added = m_runs->Add(frames, frameCount); !added.Ok() && m_status.Ok())
            m_status = added;
        return m_status;
    }

private:
    void Finish() override
    {
        if (Result<> finished = m_runs->Finish(!m_status.Ok()); !finished.Ok() && m_status.Ok())
            m_status = finished;
        if (m_status.Ok() && m_held) {
            const std::vector<const std::vector<std::uint8_t>*> last = {&m_held->bytes};
            m_status = AppendFrames(last);
        }
        // The tag, in the room it already has, says what frames reached the
        // disk whole, also where the save failed part of the way (a disk that
        // filled up): players take a file's length and places from it.
        {
            Mp3StreamFigures figures;
            figures.frames = m_seek.Frames();
            figures.bytes = m_framesEnd - m_tagStart;
            figures.table = m_seek.Table(figures.bytes);
            figures.padding = m_status.Ok() ? m_padding : 0;
            figures.musicCrc = m_musicCrc;
            Result<> tagged = FillMp3Tag(m_tagFrame, figures)
                                  ? m_out.WriteAt(m_tagStart, m_tagFrame.data(), m_tagFrame.size())
                                  : Result<>(Error{Failure::Failed});
            if (m_status.Ok())
                m_status = tagged;
        }
        if (m_status.Ok() && !m_tags.chapterTitles.empty())
            m_status = WriteChapterTimes();
    }

    // Joins a run to those before it: its reservoir at the end of the frame
    // held back, that frame written, and its own last frame held back.
    Result<> Join(Mp3EncodedRun&& run)
    {
        if (run.frames.frames.empty()) {
            m_padding = run.padding;
            return m_status;
        }
        if (m_held && !PutReservoirAtEnd(*m_held, m_heldFree, run.frames.reservoir)) {
            // No room however high the bit rate: this run is made again
            // taking nothing from before it (a case for a long frame of
            // very loud speech; the runs are cut in pauses).
            Result<Mp3EncodedRun> again = EncodeMp3Run(m_settings, std::move(run.source), false);
            if (!again.Ok())
                return m_status = again.GetError();
            run = std::move(again).Value();
        }
        std::vector<const std::vector<std::uint8_t>*> joined;
        if (m_held)
            joined.push_back(&m_held->bytes);
        std::vector<Mp3Frame>& frames = run.frames.frames;
        for (std::size_t i = 0; i + 1 < frames.size(); ++i)
            joined.push_back(&frames[i].bytes);
        if (Result<> written = AppendFrames(joined); !written.Ok())
            return m_status = written;
        m_held = std::move(frames.back());
        m_heldFree = run.frames.freeAtEnd;
        m_padding = run.padding;
        return m_status;
    }

    // Appends `frames` to the file in one write (a run holds hundreds), and
    // counts each that reached the disk whole, also when the disk fills up
    // part of the way.
    Result<> AppendFrames(const std::vector<const std::vector<std::uint8_t>*>& frames)
    {
        std::vector<std::uint8_t> bytes;
        for (const std::vector<std::uint8_t>* frame : frames)
            bytes.insert(bytes.end(), frame->begin(), frame->end());
        const std::uint64_t start = m_out.Size();
        const Result<> written = m_out.Append(bytes.data(), bytes.size());
        const std::uint64_t landed = m_out.Size() - start;
        std::uint64_t at = 0;
        for (const std::vector<std::uint8_t>* frame : frames) {
            if (at + frame->size() > landed)
                break;
            m_seek.Add(start + at - m_tagStart);
            m_musicCrc = LameCrc(*frame, m_musicCrc);
            at += frame->size();
        }
        m_framesEnd = start + at;
        return written;
    }

    // Makes the tag again with the chapters' times, in the room of the first.
    Result<> WriteChapterTimes()
    {
        const std::size_t chapters = m_tags.chapterTitles.size();
        const std::uint64_t frames = m_runs->FramesAdded();
        std::vector<std::uint32_t> ms;
        for (const std::uint64_t start : StartsOfEveryChapter(m_chapterStarts, chapters, frames))
            ms.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(start * 1000 / m_rate, 0xFFFFFFFE)));
        ms.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(frames * 1000 / m_rate, 0xFFFFFFFE)));
        const TagLib::ByteVector tag = Id3Tag(m_tags, ms);
        if (tag.size() != m_tagStart)
            return Error{Failure::Failed};
        return m_out.WriteAt(0, tag.data(), tag.size());
    }

    Mp3Settings m_settings;
    AudioFileTags m_tags;
    std::vector<std::uint8_t> m_tagFrame;  // the Xing and LAME tag's
    std::uint64_t m_tagStart = 0;          // where it is in the file, after the ID3 tag
    std::uint64_t m_framesEnd = 0;         // the end of the last frame that reached the disk whole
    std::optional<Mp3Frame> m_held;        // the last frame joined, which the next run may add to
    std::size_t m_heldFree = 0;
    std::uint32_t m_padding = 0;
    std::uint16_t m_musicCrc = 0;
    Mp3SeekPoints m_seek;
    // Last: destroyed first, as what its threads deliver goes to the rest.
    std::unique_ptr<RunEncoding<Mp3EncodedRun>> m_runs;
};

}  // namespace

Result<std::unique_ptr<AudioFileWriter>> OpenMp3File(const std::string& path, const AudioFormat& format,
                                                     const AudioFileTags& tags, FilePlace place,
                                                     const EncodingOptions& encoding)
{
    return OpenedWriter<Mp3FileWriter>(path, place, format.rate, format.channels, tags, encoding);
}

}  // namespace engine
