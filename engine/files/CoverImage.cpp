#include "engine/files/CoverImage.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>

namespace engine {

namespace {

// The picture type of the front cover, in ID3 and FLAC alike.
constexpr std::uint32_t kFrontCover = 3;

bool StartsWith(const std::string& bytes, const char* signature, std::size_t length)
{
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

// Decodes the image whole with FFmpeg's decoder of `codec`; its size and
// depth into `image`. False when it cannot.
bool Decodes(AVCodecID codec, CoverImage& image)
{
    const AVCodec* decoder = avcodec_find_decoder(codec);
    if (!decoder)
        return false;
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool decoded = false;
    if (context && packet && frame && avcodec_open2(context, decoder, nullptr) == 0 &&
        av_new_packet(packet, static_cast<int>(image.bytes.size())) == 0) {
        std::memcpy(packet->data, image.bytes.data(), image.bytes.size());
        // A damaged image is an error here, not a picture with its flaws.
        context->err_recognition |= AV_EF_EXPLODE;
        if (avcodec_send_packet(context, packet) == 0 && avcodec_send_packet(context, nullptr) == 0 &&
            avcodec_receive_frame(context, frame) == 0 && frame->width > 0 && frame->height > 0) {
            image.width = static_cast<unsigned>(frame->width);
            image.height = static_cast<unsigned>(frame->height);
            const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
            image.depth = format ? static_cast<unsigned>(av_get_bits_per_pixel(format)) : 24;
            decoded = true;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return decoded;
}

void PutBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift & 0xFF));
}

}  // namespace

CoverCheck CheckCoverImage(std::string bytes)
{
    CoverCheck check;
    const bool jpeg = StartsWith(bytes, "\xFF\xD8\xFF", 3);
    const bool png = StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8);
    if (!jpeg && !png) {
        check.problem = CoverProblem::NotJpegOrPng;
        return check;
    }
    if (bytes.size() > kLargestCoverBytes) {
        check.problem = CoverProblem::TooLarge;
        return check;
    }
    auto image = std::make_shared<CoverImage>();
    image->bytes = std::move(bytes);
    image->mimeType = jpeg ? "image/jpeg" : "image/png";
    if (!Decodes(jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_PNG, *image)) {
        check.problem = CoverProblem::DoesNotDecode;
        return check;
    }
    check.image = std::move(image);
    return check;
}

std::string FlacPictureBody(const CoverImage& cover)
{
    // Picture type, MIME type and description (each a length and its bytes),
    // width, height, depth, colours of an indexed image (0: none), and the
    // data; every number 32 bits, big-endian.
    std::string body;
    PutBigEndian(body, kFrontCover);
    PutBigEndian(body, static_cast<std::uint32_t>(cover.mimeType.size()));
    body += cover.mimeType;
    PutBigEndian(body, 0);
    PutBigEndian(body, cover.width);
    PutBigEndian(body, cover.height);
    PutBigEndian(body, cover.depth);
    PutBigEndian(body, 0);
    PutBigEndian(body, static_cast<std::uint32_t>(cover.bytes.size()));
    body += cover.bytes;
    return body;
}

}  // namespace engine
