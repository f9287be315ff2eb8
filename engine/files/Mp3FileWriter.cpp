// MP3 files: LAME encodes, at a variable bit rate that suits speech (about
// 50 kbit/s for mono at 22 kHz); the tags are an ID3v2.3 tag in UTF-16 made
// by TagLib, which every common player reads in Chinese, with the cover as
// its front cover picture (APIC).

#include "platform/base/OneLine.h"
#include "platform/base/Utf.h"
#include "engine/files/ChapterMarks.h"
#include "engine/files/EncodedFileWriter.h"

#include <lame/lame.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/commentsframe.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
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

class Mp3FileWriter final : public EncodedFileWriter {
public:
    ~Mp3FileWriter() override
    {
        (void)Close();
        if (m_lame)
            lame_close(m_lame);
    }

    Result<> Open(const std::string& path, FilePlace place, unsigned rate, unsigned channels, const AudioFileTags& tags)
    {
        m_channels = channels;
        m_lame = lame_init();
        if (!m_lame)
            return Error{Failure::OutOfMemory};
        lame_set_in_samplerate(m_lame, static_cast<int>(rate));
        lame_set_out_samplerate(m_lame, static_cast<int>(rate));
        lame_set_num_channels(m_lame, static_cast<int>(channels));
        lame_set_mode(m_lame, channels == 1 ? MONO : JOINT_STEREO);
        lame_set_VBR(m_lame, vbr_default);
        lame_set_VBR_quality(m_lame, kVbrQuality);
        lame_set_quality(m_lame, kEncodingQuality);
        lame_set_bWriteVbrTag(m_lame, 1);
        if (lame_init_params(m_lame) < 0)
            return Error{Failure::UnsupportedFormat};
        if (Result<> hr = m_out.Create(path, place); !hr.Ok())
            return hr;
        m_rate = rate;
        m_tags = tags;
        const TagLib::ByteVector tag = Id3Tag(tags, std::vector<std::uint32_t>(tags.chapterTitles.size() + 1, 0));
        if (Result<> hr = m_out.Append(tag.data(), tag.size()); !hr.Ok()) {
            m_out.Discard();
            return hr;
        }
        m_audioStart = m_out.Size();
        m_open = true;
        return {};
    }

    Result<> Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        if (!m_status.Ok())
            return m_status;
        m_buffer.resize(frameCount * 5 / 4 + 7200);  // LAME's worst case
        const int bytes =
            m_channels == 1
                ? lame_encode_buffer(m_lame, frames, nullptr, static_cast<int>(frameCount), m_buffer.data(),
                                     static_cast<int>(m_buffer.size()))
                : lame_encode_buffer_interleaved(m_lame, const_cast<short*>(frames), static_cast<int>(frameCount),
                                                 m_buffer.data(), static_cast<int>(m_buffer.size()));
        if (bytes < 0)
            return m_status = Error{Failure::Failed};
        m_frames += frameCount;
        return m_status = m_out.Append(m_buffer.data(), static_cast<std::size_t>(bytes));
    }

private:
    void Finish() override
    {
        if (m_status.Ok()) {
            m_buffer.resize(7200);
            const int bytes = lame_encode_flush(m_lame, m_buffer.data(), static_cast<int>(m_buffer.size()));
            if (bytes > 0)
                m_status = m_out.Append(m_buffer.data(), static_cast<std::size_t>(bytes));
        }
        if (m_status.Ok()) {
            // The first frame of the audio becomes the LAME tag: the frame count
            // and seek table that let players tell the length of a VBR file.
            unsigned char frame[2880];
            const std::size_t size = lame_get_lametag_frame(m_lame, frame, sizeof frame);
            if (size > 0 && size <= sizeof frame)
                m_status = m_out.WriteAt(m_audioStart, frame, size);
        }
        if (m_status.Ok() && !m_tags.chapterTitles.empty())
            m_status = WriteChapterTimes();
    }

    // Makes the tag again with the chapters' times, in the room of the first.
    Result<> WriteChapterTimes()
    {
        const std::size_t chapters = m_tags.chapterTitles.size();
        std::vector<std::uint32_t> ms;
        for (const std::uint64_t start : StartsOfEveryChapter(m_chapterStarts, chapters, m_frames))
            ms.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(start * 1000 / m_rate, 0xFFFFFFFE)));
        ms.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(m_frames * 1000 / m_rate, 0xFFFFFFFE)));
        const TagLib::ByteVector tag = Id3Tag(m_tags, ms);
        if (tag.size() != m_audioStart)
            return Error{Failure::Failed};
        return m_out.WriteAt(0, tag.data(), tag.size());
    }

    lame_global_flags* m_lame = nullptr;
    AudioFileTags m_tags;
    std::uint64_t m_frames = 0;
    unsigned m_channels = 1;
    std::uint64_t m_audioStart = 0;
    std::vector<unsigned char> m_buffer;
};

}  // namespace

Result<std::unique_ptr<AudioFileWriter>> OpenMp3File(const std::string& path, const AudioFormat& format,
                                                     const AudioFileTags& tags, FilePlace place)
{
    return OpenedWriter<Mp3FileWriter>(path, place, format.rate, format.channels, tags);
}

}  // namespace engine
