// WAV files, written by libsndfile: plain RIFF in the format's own coding
// while they fit, switched in place to RF64 when PCM, A-law or mu-law
// data passes 4 GiB. The header is brought up to date after every block, so a
// file cut short by a crash or a full disk plays up to its last block.

#include "platform/base/LockedFile.h"
#include "engine/files/AudioFileWriter.h"
#include "engine/files/ByteFile.h"
#include "engine/files/Rf64Header.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

// Frames gathered before a write: about a second of speech, so the header
// update that follows each write costs little.
constexpr std::size_t kWriteFrames = 32768;

// The libsndfile format for an audio format, or 0 when it has none.
int SndfileFormat(const AudioFormat& format)
{
    switch (format.encoding) {
    case Encoding::Pcm:
        if (format.bits == 8)
            return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
        if (format.bits == 16)
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        return 0;
    case Encoding::ALaw: return SF_FORMAT_WAV | SF_FORMAT_ALAW;
    case Encoding::MuLaw: return SF_FORMAT_WAV | SF_FORMAT_ULAW;
    case Encoding::MsAdpcm: return SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
    case Encoding::Gsm610: return SF_FORMAT_WAV | SF_FORMAT_GSM610;
    case Encoding::Other: break;
    }
    return 0;
}

// Formats with a fixed number of bytes per frame, whose size an RF64 header
// can state; the block codecs are compact enough that 4 GiB holds weeks of speech.
bool CanGrowPast4GiB(const AudioFormat& format)
{
    return format.encoding == Encoding::Pcm || format.encoding == Encoding::ALaw ||
           format.encoding == Encoding::MuLaw;
}

class WavFileWriter final : public AudioFileWriter {
public:
    ~WavFileWriter() override { (void)Close(); }

    Result<> Open(const std::string& path, FilePlace place, const AudioFormat& format)
    {
        const int sfFormat = SndfileFormat(format);
        if (!sfFormat || format.channels < 1 || format.channels > 2 || format.rate == 0)
            return Error{Failure::UnsupportedFormat};
        SF_INFO info{};
        info.samplerate = static_cast<int>(format.rate);
        info.channels = static_cast<int>(format.channels);
        info.format = sfFormat;
        if (!sf_format_check(&info))
            return Error{Failure::UnsupportedFormat};
        m_path = path;
        int error = 0;
        const int fd = CreateLockedFile(path, error, true, place);
        if (fd < 0)
            return CreationError(error, path);
        // The header is rewritten through a descriptor of the same open file,
        // which holds the lock with it; like the first, it is closed in the
        // programs this one starts (a synthesis worker would otherwise hold
        // the lock for as long as it runs).
        m_headerFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        errno = 0;
        m_file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
        if (!m_file || m_headerFd < 0) {
            const Result<> hr = Error::FromErrno(errno, path);
            if (!m_file)
                ::close(fd);
            (void)Close();
            return hr;
        }
        m_channels = format.channels;
        m_blockAlign = format.blockAlign;
        m_canGrowPast4GiB = CanGrowPast4GiB(format);
        if (m_canGrowPast4GiB) {
            // Room for the "ds64" chunk the file needs if it passes 4 GiB.
            static char reserved[kReservedChunkBytes - 8] = {};
            SF_CHUNK_INFO chunk{};
            std::memcpy(chunk.id, "JUNK", 4);
            chunk.id_size = 4;
            chunk.datalen = sizeof reserved;
            chunk.data = reserved;
            if (sf_set_chunk(m_file, &chunk) != SF_ERR_NO_ERROR) {
                const Result<> hr = Error::FromErrno(errno, path);
                (void)Close();
                return hr;
            }
        }
        return {};
    }

    Result<> Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        if (!m_status.Ok())
            return m_status;
        m_pending.insert(m_pending.end(), frames, frames + frameCount * m_channels);
        if (m_pending.size() >= kWriteFrames * m_channels)
            return Flush();
        return {};
    }

    Result<> Flush() override
    {
        if (!m_file || m_pending.empty() || !m_status.Ok())
            return m_status;
        const auto frames = static_cast<sf_count_t>(m_pending.size() / m_channels);
        errno = 0;
        const sf_count_t written = sf_writef_short(m_file, m_pending.data(), frames);
        const int error = errno;
        m_pending.clear();
        if (written != frames) {
            m_status = Error::FromErrno(error, m_path);
            return m_status;
        }
        if (Result<> hr = UpdateHeader(); !hr.Ok())
            m_status = hr;
        return m_status;
    }

    Result<> Close() override
    {
        Result<> hr;
        auto keepFirstFailure = [&](Result<> step) {
            if (hr.Ok() && !step.Ok())
                hr = step;
        };
        if (m_file) {
            hr = Flush();
            // Closing rewrites the RIFF header; a file past 4 GiB gets its RF64 header back.
            errno = 0;
            if (sf_close(m_file) != 0)
                keepFirstFailure(Error::FromErrno(errno, m_path));
            m_file = nullptr;
            if (m_isRf64 && m_headerFd >= 0)
                keepFirstFailure(WriteRf64Header(m_headerFd, m_blockAlign));
        }
        if (m_headerFd >= 0) {
            // Where the data reaches the disk only now (a network share), this is
            // where a full disk shows.
            if (::close(m_headerFd) != 0 && errno != EINTR)
                keepFirstFailure(Error::FromErrno(errno, m_path));
            m_headerFd = -1;
        }
        return hr;
    }

private:
    Result<> UpdateHeader()
    {
        if (m_canGrowPast4GiB && m_headerFd >= 0) {
            struct stat info {};
            if (!m_isRf64 && fstat(m_headerFd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > kLargestRiffFile)
                m_isRf64 = true;
            if (m_isRf64)
                return WriteRf64Header(m_headerFd, m_blockAlign);
        }
        sf_command(m_file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        return {};
    }

    std::string m_path;
    SNDFILE* m_file = nullptr;
    int m_headerFd = -1;  // the same file, for writing the RF64 header
    unsigned m_channels = 1;
    unsigned m_blockAlign = 2;
    bool m_canGrowPast4GiB = false;
    bool m_isRf64 = false;
    std::vector<std::int16_t> m_pending;  // frames not yet handed to the library
    Result<> m_status;
};

}  // namespace

Result<std::unique_ptr<AudioFileWriter>> OpenWavFile(const std::string& path, const AudioFormat& format,
                                                     const AudioFileTags&, FilePlace place,
                                                     const EncodingOptions&)
{
    return OpenedWriter<WavFileWriter>(path, place, format);
}

}  // namespace engine
