#include "engine/files/AacRuns.h"

#include "engine/files/FfmpegError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>

namespace engine {

namespace {

// Speech needs far less than music: at these rates AAC-LC keeps a voice
// clear at about a seventh of the size of 16-bit PCM at 22 kHz, and even at
// 8 kHz they are no more than an AAC frame can carry.
constexpr std::int64_t kMonoBitsPerSecond = 48000;
constexpr std::int64_t kStereoBitsPerSecond = 64000;

// FFmpeg's AAC encoder searches each frame's scale factors in one of three
// ways. Its default, "twoloop", costs about seven times as much as "fast"
// (16 s against 2.3 s for ten minutes of speech on one core) and would leave
// the encoder far behind the voice; for speech at these rates "fast" keeps
// the same bandwidth and comes nearer the waveform.
constexpr char kScaleFactorSearch[] = "fast";

void FreeEncoder(AVCodecContext*& encoder, AVFrame*& frame, AVPacket*& packet)
{
    avcodec_free_context(&encoder);
    av_frame_free(&frame);
    av_packet_free(&packet);
}

}  // namespace

Result<AVCodecContext*> OpenAacEncoder(const AacSettings& settings, bool globalHeader)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return Error{Failure::UnsupportedFormat};
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    if (!encoder)
        return Error{Failure::OutOfMemory};
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = settings.rate;
    av_channel_layout_default(&encoder->ch_layout, settings.channels);
    encoder->bit_rate = settings.channels == 1 ? kMonoBitsPerSecond : kStereoBitsPerSecond;
    encoder->profile = FF_PROFILE_AAC_LOW;
    encoder->time_base = AVRational{1, settings.rate};
    if (globalHeader)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Result<AVCodecContext*> opened = encoder;
    if (const int set = av_opt_set(encoder->priv_data, "aac_coder", kScaleFactorSearch, 0); set < 0)
        opened = FfmpegError(set);
    else if (const int open = avcodec_open2(encoder, codec, nullptr); open < 0)
        opened = open == AVERROR(ENOMEM) ? Error{Failure::OutOfMemory} : Error{Failure::UnsupportedFormat};
    if (!opened.Ok())
        avcodec_free_context(&encoder);
    return opened;
}

Result<std::vector<AacPacket>> EncodeAacRun(const AacSettings& settings, const Run& run)
{
    Result<AVCodecContext*> opened = OpenAacEncoder(settings, true);
    if (!opened.Ok())
        return opened.GetError();
    AVCodecContext* encoder = opened.Value();
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::vector<AacPacket> kept;
    Result<> status;
    auto fail = [&](int code) {
        if (status.Ok())
            status = FfmpegError(code);
    };
    // The track's place of what this encoder makes, and what is the run's own.
    const auto offset = static_cast<std::int64_t>(run.inputStart);
    const std::int64_t first = static_cast<std::int64_t>(run.start) - encoder->initial_padding;
    const std::int64_t past = static_cast<std::int64_t>(run.end) - encoder->initial_padding;
    auto receive = [&] {
        for (;;) {
            const int received = avcodec_receive_packet(encoder, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            if (received < 0)
                return fail(received);
            const std::int64_t at = offset + packet->pts;
            if (at >= first && (run.last || at < past))
                kept.push_back({at, packet->duration, {packet->data, packet->data + packet->size}});
            av_packet_unref(packet);
        }
    };
    if (!frame || !packet) {
        status = Error{Failure::OutOfMemory};
    } else {
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        frame->nb_samples = encoder->frame_size;
        if (const int copied = av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout); copied < 0)
            fail(copied);
        else if (const int made = av_frame_get_buffer(frame, 0); made < 0)
            fail(made);
    }
    const std::size_t channels = static_cast<std::size_t>(settings.channels);
    const std::size_t frames = run.input.size() / channels;
    for (std::size_t at = 0; status.Ok() && at < frames; at += static_cast<std::size_t>(encoder->frame_size)) {
        const std::size_t count = std::min(frames - at, static_cast<std::size_t>(encoder->frame_size));
        if (const int made = av_frame_make_writable(frame); made < 0) {
            fail(made);
            break;
        }
        for (std::size_t c = 0; c < channels; ++c) {
            auto* samples = reinterpret_cast<float*>(frame->data[c]);
            for (std::size_t i = 0; i < count; ++i)
                samples[i] = static_cast<float>(run.input[(at + i) * channels + c]) / 32768.0f;
        }
        frame->nb_samples = static_cast<int>(count);
        frame->pts = static_cast<std::int64_t>(at);
        if (const int sent = avcodec_send_frame(encoder, frame); sent < 0)
            fail(sent);
        else
            receive();
    }
    if (status.Ok()) {
        if (const int sent = avcodec_send_frame(encoder, nullptr); sent < 0)
            fail(sent);
        else
            receive();
    }
    FreeEncoder(encoder, frame, packet);
    if (!status.Ok())
        return status.GetError();
    return kept;
}

}  // namespace engine
