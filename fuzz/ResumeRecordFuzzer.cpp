// The record a stopped conversion resumes by, as anyone who can write in the
// folder may have left it. Whatever the parser takes is within its bounds,
// is written back as the same record, and makes a playlist without overflow.

#include "convert/job/Playlist.h"
#include "convert/job/ResumeRecord.h"
#include "platform/base/PathText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::Result<ResumeRecord> record = ParseResumeRecord(text);
    if (!record.Ok()) {
        Check(record.GetError().failure == engine::Failure::Failed && !record.GetError().detail.empty());
        return 0;
    }
    std::vector<PlaylistEntry> playlist;
    for (const FinishedFile& file : record->finished) {
        Check(file.number >= 1 && std::isfinite(file.seconds) && file.seconds >= 0 &&
              file.seconds <= kLongestFileSeconds &&
              file.bytes <= static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()));
        playlist.push_back({u"f.wav", file.seconds, u"t"});
    }
    Check(PlaylistText(playlist).find("#EXTINF:-") == std::string::npos);

    // Written back, it reads as the same record (seconds to the millisecond).
    const engine::Result<ResumeRecord> again = ParseResumeRecord(ResumeRecordText(record.Value()));
    Check(again.Ok() && again->settings == record->settings && again->finished.size() == record->finished.size());
    for (std::size_t k = 0; k < record->finished.size(); ++k) {
        const FinishedFile& before = record->finished[k];
        const FinishedFile& after = again->finished[k];
        Check(after.number == before.number && after.bytes == before.bytes &&
              std::abs(after.seconds - before.seconds) <= 0.0005 + 1e-15 * (1 + before.seconds) &&
              PathFromUtf16(after.fileName) == PathFromUtf16(before.fileName));
    }
    return 0;
}
