#pragma once
// The engine's voice for tests: made with chosen options, speaking texts into
// WAV files.

#include "engine/AudioFormat.h"
#include "engine/voice/Voice.h"

#include <filesystem>
#include <string>

namespace testsupport {

// A voice with these options; null when the synthesiser cannot start.
std::shared_ptr<engine::Voice> MakeEngineVoice(const engine::VoiceOptions& options = {});

// A voice that synthesises with `jobs` engines (1: in the test program).
std::shared_ptr<engine::Voice> MakeEngineVoice(unsigned jobs);

// Speaks `text` into a new WAV file at `path` in `format`, waits and closes
// the file: the first failure of those steps.
engine::Result<> SpeakIntoWav(engine::Voice& voice, const std::filesystem::path& path,
                              const engine::AudioFormat& format, const std::u16string& text);

}  // namespace testsupport
