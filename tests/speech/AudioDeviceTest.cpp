// The default audio output on the test sound server's null sink.

#include "support/Audio.h"
#include "support/SoundServer.h"

#include <gtest/gtest.h>


using namespace testsupport;

// Plays speech through the default audio device and measures what arrives, by recording while the
// voice speaks and taking the peak of the samples. The first two tests hold an OwnSoundServer for
// their whole body, declared first so that it is destroyed last. The third points PULSE_SERVER at
// a socket that does not exist and expects speech to the device to fail while speech to a file
// works. Where sound is recorded, the recorder starts before Speak and stops after WaitUntilDone,
// so the whole utterance falls inside the recording.
TEST(AudioDeviceTest, SpeechReachesTheDefaultSink)
{
    OwnSoundServer sound;
    ASSERT_TRUE(sound.IsRunning());
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    CComPtr<ISpStreamFormat> output;
    ASSERT_EQ(voice->GetOutputStream(&output), S_OK);
    GUID id{};
    WAVEFORMATEX* record = nullptr;
    ASSERT_EQ(output->GetFormat(&id, &record), S_OK);
    EXPECT_EQ(id, SPDFID_WaveFormatEx);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nSamplesPerSec, 22050u);  // the engine's own format at first
    EXPECT_EQ(record->wBitsPerSample, 16);
    EXPECT_EQ(record->nChannels, 1);
    CoTaskMemFree(record);

    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.IsRecording()) << "no test sound server (PULSE_SERVER)";
    ASSERT_EQ(voice->Speak(u"你好，世界", SPF_ASYNC | SPF_IS_NOT_XML, nullptr), S_OK);
    // Nothing paused the voice, and Resume must still succeed.
    ASSERT_EQ(voice->Resume(), S_OK);
    ASSERT_EQ(voice->WaitUntilDone(INFINITE), S_OK);
    EXPECT_GT(Peak(recorder.Stop()), 0.05);
}

TEST(AudioDeviceTest, DeviceTakesPcmFormatsOnly)
{
    OwnSoundServer sound;
    ASSERT_TRUE(sound.IsRunning());
    CComPtr<ISpObjectTokenCategory> category;
    ASSERT_EQ(category.CoCreateInstance(CLSID_SpObjectTokenCategory), S_OK);
    ASSERT_EQ(category->SetId(SPCAT_AUDIOOUT, TRUE), S_OK);
    LPWSTR id = nullptr;
    ASSERT_EQ(category->GetDefaultTokenId(&id), S_OK);
    CComPtr<ISpObjectToken> token;
    ASSERT_EQ(token.CoCreateInstance(CLSID_SpObjectToken), S_OK);
    ASSERT_EQ(token->SetId(nullptr, id, FALSE), S_OK);
    // SetId has read the string by now, and the caller owns what GetDefaultTokenId returned.
    CoTaskMemFree(id);
    CComPtr<ISpAudio> audio;
    ASSERT_EQ(token->CreateInstance(nullptr, CLSCTX_ALL, IID_ISpAudio, reinterpret_cast<void**>(&audio)), S_OK);

    const WAVEFORMATEX pcm = PcmFormat(48000, 8, 2);
    EXPECT_EQ(audio->SetFormat(SPDFID_WaveFormatEx, &pcm), S_OK);
    const WAVEFORMATEX alaw = CompandedFormat(WAVE_FORMAT_ALAW, 8000, 1);
    EXPECT_EQ(audio->SetFormat(SPDFID_WaveFormatEx, &alaw), SPERR_UNSUPPORTED_FORMAT);
    EXPECT_EQ(audio->SetFormat(GUID_NULL, nullptr), E_INVALIDARG);

    // Two refused SetFormat calls lie between the accepted one and this read, so it also shows
    // that a refusal leaves the 48000 Hz, 8-bit stereo format in place.
    GUID format{};
    WAVEFORMATEX* record = nullptr;
    ASSERT_EQ(audio->GetFormat(&format, &record), S_OK);
    EXPECT_EQ(record->nSamplesPerSec, 48000u);
    EXPECT_EQ(record->wBitsPerSample, 8);
    EXPECT_EQ(record->nChannels, 2);
    CoTaskMemFree(record);

    // Speaking into it plays in that format.
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    // FALSE forbids the voice to change the output's format, so the speech has to be converted to
    // the 8-bit stereo set above.
    ASSERT_EQ(voice->SetOutput(audio, FALSE), S_OK);
    MonitorRecorder recorder;
    ASSERT_EQ(voice->Speak(u"你好", SPF_ASYNC | SPF_IS_NOT_XML, nullptr), S_OK);
    ASSERT_EQ(voice->WaitUntilDone(INFINITE), S_OK);
    EXPECT_GT(Peak(recorder.Stop()), 0.05);
}

TEST(AudioDeviceTest, WithoutASoundServerSpeakFailsAndFilesStillWork)
{
    const ScopedEnvironment pulse("PULSE_SERVER", "unix:/nonexistent/tembrix-no-server");
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice) << "creating the voice needs no server";
    // Speak itself reports the failure, although the call is asynchronous; it does not wait for
    // WaitUntilDone to surface.
    EXPECT_TRUE(FAILED(voice->Speak(u"你好", SPF_ASYNC | SPF_IS_NOT_XML, nullptr)));

    CComPtr<ISpStreamFormat> output;
    ASSERT_EQ(voice->GetOutputStream(&output), S_OK);
    CComPtr<ISpAudio> audio;
    // The default output is still there after the failed Speak and still answers for ISpAudio.
    ASSERT_EQ(output.QueryInterface(&audio), S_OK);
    const WAVEFORMATEX pcm = PcmFormat(16000, 16, 1);
    EXPECT_EQ(audio->SetFormat(SPDFID_WaveFormatEx, &pcm), S_OK) << "setting a format needs no server";

    const auto path = std::filesystem::temp_directory_path() / "tembrix-no-server.wav";
    EXPECT_EQ(SpeakToFile(voice, path, PcmFormat(22050, 16, 1), u"你好"), S_OK);
    EXPECT_GT(ReadWav(path).seconds, 0.2);
    std::filesystem::remove(path);
}
