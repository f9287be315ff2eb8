// Ogg Opus files, written by libopusenc: about 24 kbit/s a channel, which
// keeps speech clear at a fourteenth of the size of 16-bit PCM at 22 kHz, and
// the lowest encoder complexity, so that encoding keeps up with synthesis
// (the encoder's own choice of mode beats forcing speech mode, which is
// several times slower).

#include "platform/sapi/EncodedFileWriters.h"
#include "platform/sapi/FileOutput.h"
#include "platform/sapi/Sapi.h"
#include "platform/sapi/VorbisComments.h"

#include <opus/opusenc.h>

namespace sapi {

namespace {

constexpr opus_int32 kBitsPerSecondPerChannel = 24000;
constexpr opus_int32 kComplexity = 0;

class OpusFileWriter final : public AudioFileWriter {
public:
    ~OpusFileWriter() override
    {
        Close();
        if (m_encoder)
            ope_encoder_destroy(m_encoder);
    }

    HRESULT Open(const std::string& path, unsigned rate, unsigned channels, const AudioFileTags& tags)
    {
        OggOpusComments* comments = ope_comments_create();
        if (!comments)
            return E_OUTOFMEMORY;
        for (const auto& [name, value] : VorbisComments(tags))
            ope_comments_add(comments, name.c_str(), value.c_str());

        HRESULT hr = m_out.Create(path);
        if (SUCCEEDED(hr)) {
            static const OpusEncCallbacks callbacks = {&OpusFileWriter::WriteBytes, &OpusFileWriter::CloseFile};
            int error = OPE_OK;
            m_encoder = ope_encoder_create_callbacks(&callbacks, this, comments, static_cast<opus_int32>(rate),
                                                     static_cast<int>(channels), 0, &error);
            if (!m_encoder) {
                hr = error == OPE_ALLOC_FAIL ? E_OUTOFMEMORY : SPERR_UNSUPPORTED_FORMAT;
                m_out.Discard();
            }
        }
        ope_comments_destroy(comments);
        if (FAILED(hr))
            return hr;
        ope_encoder_ctl(m_encoder, OPE_SET_SERIALNO(static_cast<opus_int32>(OggSerialNumber(tags))));
        ope_encoder_ctl(m_encoder, OPUS_SET_BITRATE(kBitsPerSecondPerChannel * static_cast<opus_int32>(channels)));
        ope_encoder_ctl(m_encoder, OPUS_SET_COMPLEXITY(kComplexity));
        // Long frames cost the least per second; a file is never played live.
        ope_encoder_ctl(m_encoder, OPUS_SET_EXPERT_FRAME_DURATION(OPUS_FRAMESIZE_60_MS));
        m_open = true;
        return S_OK;
    }

    HRESULT Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        if (FAILED(m_status))
            return m_status;
        const int result = ope_encoder_write(m_encoder, frames, static_cast<int>(frameCount));
        if (FAILED(m_status))
            return m_status;  // the file refused a page
        if (result != OPE_OK)
            m_status = E_FAIL;
        return m_status;
    }

    HRESULT Flush() override { return m_status; }

    HRESULT Close() override
    {
        if (!m_open)
            return m_status;
        m_open = false;
        // Draining writes the last pages and calls CloseFile.
        if (SUCCEEDED(m_status) && ope_encoder_drain(m_encoder) != OPE_OK && SUCCEEDED(m_status))
            m_status = E_FAIL;
        const HRESULT closed = m_out.Close();
        if (SUCCEEDED(m_status))
            m_status = closed;
        return m_status;
    }

private:
    static int WriteBytes(void* user, const unsigned char* data, opus_int32 length)
    {
        auto* self = static_cast<OpusFileWriter*>(user);
        if (SUCCEEDED(self->m_status))
            self->m_status = self->m_out.Append(data, static_cast<std::size_t>(length));
        return FAILED(self->m_status) ? 1 : 0;
    }

    static int CloseFile(void*) { return 0; }  // Close closes the file and reports how that went

    OggOpusEnc* m_encoder = nullptr;
    FileOutput m_out;
    bool m_open = false;
    HRESULT m_status = S_OK;
};

}  // namespace

std::unique_ptr<AudioFileWriter> OpenOpusFile(const std::string& path, unsigned rate, unsigned channels,
                                              const AudioFileTags& tags, HRESULT& status)
{
    auto writer = std::make_unique<OpusFileWriter>();
    status = writer->Open(path, rate, channels, tags);
    return SUCCEEDED(status) ? std::move(writer) : nullptr;
}

}  // namespace sapi
