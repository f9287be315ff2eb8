// MP3, Opus and M4B files encoded in runs on several threads and joined: a
// sine, which has no pause to cut in, joined every few seconds, decodes as
// the one-thread encoding of the same samples does, within the codec's own
// noise at every join, to its whole length; and the bytes are the same
// however many threads encode them.

#include "engine/files/AudioFile.h"
#include "support/Corpus.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace testsupport;

namespace {

constexpr double kSeconds = 20;
// Where a codec's noise is next to nothing (AAC codes a lone sine within a
// step or two), differences are measured against this many steps.
constexpr double kLeastNoise = 8;
constexpr double kLeastPeak = 32;

std::vector<std::int16_t> Sine(unsigned rate)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kSeconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / rate));
    return samples;
}

std::filesystem::path Encoded(const TempDir& dir, engine::FileType type, const std::vector<std::int16_t>& samples,
                              const engine::EncodingOptions& encoding, const std::string& name)
{
    const auto path = dir / (name + std::string(engine::InfoOf(type).shortName));
    auto file = engine::AudioFile::Create(path.string(), type, engine::PcmFormat(22050, 16, 1), {},
                                          FilePlace::Named, encoding);
    EXPECT_TRUE(file.Ok());
    if (!file.Ok())
        return path;
    // In the blocks a voice hands over.
    for (std::size_t at = 0; at < samples.size(); at += 4410)
        EXPECT_TRUE(file.Value()->Write(samples.data() + at, std::min<std::size_t>(4410, samples.size() - at)).Ok());
    EXPECT_TRUE(file.Value()->Close().Ok());
    return path;
}

std::vector<std::int16_t> Decoded(const std::filesystem::path& path, unsigned rate)
{
    const ProcessResult decoded = RunProcess({"/usr/bin/ffmpeg", "-v", "error", "-i", path.string(), "-f", "s16le",
                                              "-ac", "1", "-ar", std::to_string(rate), "-"},
                                             {});
    EXPECT_EQ(decoded.exitStatus, 0) << decoded.err;
    EXPECT_EQ(decoded.err, "") << path;
    std::vector<std::int16_t> samples(decoded.out.size() / 2);
    std::memcpy(samples.data(), decoded.out.data(), samples.size() * 2);
    return samples;
}

double Rms(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

double Peak(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::size_t from, std::size_t to)
{
    double peak = 0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(static_cast<double>(a[i]) - static_cast<double>(b[i])));
    return peak;
}

std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(EncodedJoinsTest, RunsJoinWithinTheCodecsOwnNoiseAndTheSameBytesOnAnyThreads)
{
    TempDir dir;
    const struct {
        engine::FileType type;
        unsigned rate;           // the rate the type takes its speech at
        std::size_t frameSamples; // one frame of the codec, the length's tolerance
    } types[] = {
        {engine::FileType::Mp3, 22050, 576},
        {engine::FileType::Opus, 22050, 2646},
        {engine::FileType::M4b, 22050, 1024},
    };
    for (const auto& t : types) {
        const std::string name(engine::InfoOf(t.type).shortName);
        const std::vector<std::int16_t> sine = Sine(t.rate);
        // Runs of 2 s at the least and 6 s at the most: the sine is cut at
        // 6 s, 12 s and 18 s.
        const auto joined = Encoded(dir, t.type, sine, {2, 2.0}, "joined.");
        const auto again = Encoded(dir, t.type, sine, {3, 2.0}, "again.");
        const auto whole = Encoded(dir, t.type, sine, {1, 1000.0}, "whole.");
        EXPECT_EQ(Bytes(joined), Bytes(again)) << name << ": the same bytes on two threads and on three";
        EXPECT_NE(Bytes(joined), Bytes(whole)) << name << ": runs were joined";

        const std::vector<std::int16_t> ours = Decoded(joined, t.rate);
        const std::vector<std::int16_t> reference = Decoded(whole, t.rate);
        EXPECT_NEAR(static_cast<double>(ours.size()), static_cast<double>(sine.size()), t.frameSamples) << name;
        EXPECT_EQ(ours.size(), reference.size()) << name;
        const std::size_t length = std::min({ours.size(), reference.size(), sine.size()});
        // In each 100 ms (but the first and last, where the codec starts and
        // ends), the joined file differs from the one-thread one no more than
        // that differs from the sine: by the codec's noise (or, where that is
        // next to nothing, by a few steps), at the joins too; and no click,
        // no sample further off than the codec's own worst.
        const std::size_t window = t.rate / 10;
        double worst = 0, worstPeak = 0;
        for (std::size_t from = window; from + 2 * window <= length; from += window / 2) {
            const double noise = std::max(Rms(reference, sine, from, from + window), kLeastNoise);
            worst = std::max(worst, Rms(ours, reference, from, from + window) / noise);
            const double peakNoise = std::max(Peak(reference, sine, from, from + window), kLeastPeak);
            worstPeak = std::max(worstPeak, Peak(ours, reference, from, from + window) / peakNoise);
        }
        EXPECT_LT(worst, 1.0) << name << ": the difference at its worst, against the codec's noise";
        EXPECT_LT(worstPeak, 1.0) << name << ": the largest difference, against the codec's largest error";
    }
}
