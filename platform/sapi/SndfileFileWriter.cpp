// Ogg Vorbis and FLAC files, written by libsndfile, with the tags as Vorbis
// comments in UTF-8. FLAC is lossless at libsndfile's default level; Vorbis
// is set to a quality that suits speech.

#include "platform/base/Utf.h"
#include "platform/com/WinError.h"
#include "platform/sapi/EncodedFileWriters.h"
#include "platform/sapi/Sapi.h"

#include <sndfile.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace sapi {

namespace {

// libsndfile's scale runs from 0 (best) to 1 (smallest): about 40 kbit/s for
// mono at 22 kHz, where speech still sounds clean.
constexpr double kVorbisCompression = 0.7;

class SndfileFileWriter final : public AudioFileWriter {
public:
    ~SndfileFileWriter() override { Close(); }

    HRESULT Open(AudioFileType type, const std::string& path, unsigned rate, unsigned channels,
                 const AudioFileTags& tags)
    {
        SF_INFO info{};
        info.samplerate = static_cast<int>(rate);
        info.channels = static_cast<int>(channels);
        info.format = type == AudioFileType::Flac ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        if (!sf_format_check(&info))
            return SPERR_UNSUPPORTED_FORMAT;
        errno = 0;
        m_file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!m_file) {
            const int error = errno;
            // The library may have created the file before it gave up.
            struct stat made {};
            if (::stat(path.c_str(), &made) == 0 && S_ISREG(made.st_mode) && made.st_size == 0)
                ::unlink(path.c_str());
            if (error == 0)
                return SPERR_UNSUPPORTED_FORMAT;
            return error == ENOENT ? HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) : HResultFromErrno(error);
        }
        if (type == AudioFileType::OggVorbis) {
            double compression = kVorbisCompression;
            sf_command(m_file, SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
        }
        // Tags go in before the first frame, or the library drops them.
        auto set = [&](int id, const std::string& value) {
            if (!value.empty())
                sf_set_string(m_file, id, value.c_str());
        };
        set(SF_STR_TITLE, Utf16ToUtf8(tags.title));
        set(SF_STR_ALBUM, Utf16ToUtf8(tags.album));
        set(SF_STR_ARTIST, Utf16ToUtf8(tags.artist));
        if (tags.track > 0)
            set(SF_STR_TRACKNUMBER, std::to_string(tags.track));
        return S_OK;
    }

    HRESULT Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        if (FAILED(m_status))
            return m_status;
        errno = 0;
        const auto count = static_cast<sf_count_t>(frameCount);
        if (sf_writef_short(m_file, frames, count) != count)
            m_status = HResultFromErrno(errno);
        return m_status;
    }

    HRESULT Flush() override { return m_status; }

    HRESULT Close() override
    {
        if (!m_file)
            return m_status;
        errno = 0;
        if (sf_close(m_file) != 0 && SUCCEEDED(m_status))
            m_status = HResultFromErrno(errno);
        m_file = nullptr;
        return m_status;
    }

private:
    SNDFILE* m_file = nullptr;
    HRESULT m_status = S_OK;
};

}  // namespace

std::unique_ptr<AudioFileWriter> OpenSndfileFile(AudioFileType type, const std::string& path, unsigned rate,
                                                 unsigned channels, const AudioFileTags& tags, HRESULT& status)
{
    auto writer = std::make_unique<SndfileFileWriter>();
    status = writer->Open(type, path, rate, channels, tags);
    return SUCCEEDED(status) ? std::move(writer) : nullptr;
}

}  // namespace sapi
