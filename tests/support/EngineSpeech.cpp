/*
 * Makes the engine's voice and has it speak into a WAV file in three ordered steps: queue the
 * text, wait for it, close the file.
 */
#include "support/EngineSpeech.h"

#include "engine/files/AudioFile.h"

namespace testsupport {

std::shared_ptr<engine::Voice> MakeEngineVoice(const engine::VoiceOptions& options)
{
    engine::Result<std::shared_ptr<engine::Voice>> voice = engine::CreateVoice(options);
    return voice.Ok() ? std::move(voice).Value() : nullptr;
}

std::shared_ptr<engine::Voice> MakeEngineVoice(unsigned jobs)
{
    engine::VoiceOptions options;
    options.synthesisJobs = jobs;
    return MakeEngineVoice(options);
}

engine::Result<> SpeakIntoWav(engine::Voice& voice, const std::filesystem::path& path,
                              const engine::AudioFormat& format, const std::u16string& text)
{
    engine::Result<std::shared_ptr<engine::AudioFile>> file =
        engine::AudioFile::Create(path.string(), engine::FileType::Wav, format);
    if (!file.Ok())
        return file.GetError();
    // With nothing queued there is nothing to wait for.
    if (engine::Result<> queued = voice.Speak(text, file.Value()); !queued.Ok())
        return queued;
    const engine::Result<> spoken = voice.WaitUntilDone();
    // The file is closed even when speaking failed, and the failure of speaking is passed first.
    return engine::FirstFailure(spoken, file.Value()->Close());
}

}  // namespace testsupport
