// The voice's queue: asynchronous Speak, waiting, order, purging, threads.

#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/SoundServer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testsupport;

namespace {

// Exercises the voice's queue: Speak with SPF_ASYNC adds text and returns, and WaitUntilDone
// reports when the queue is empty. LongText repeats 35 characters 200 times, 7000 in all, so that
// speech is still under way while a test purges it, releases the voice or polls its status. Tests
// that measure a file detach the output from the voice and release the stream before reading,
// since the file is closed with the last reference.
std::u16string LongText()
{
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"滚滚长江东逝水，浪花淘尽英雄。是非成败转头空，青山依旧在，几度夕阳红。";
    return text;
}

}  // namespace

TEST(VoiceAsyncTest, SpeakReturnsAtOnceAndWaitUntilDoneWaits)
{
    TempDir dir;
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    const WAVEFORMATEX format = PcmFormat(22050, 16, 1);
    CComPtr<ISpStream> stream = BindFile(dir / "queue.wav", format);
    ASSERT_TRUE(stream);
    ASSERT_EQ(voice->SetOutput(stream, TRUE), S_OK);

    // 600 characters keep the voice busy long enough for the zero-timeout check below without
    // making the file long.
    const std::u16string text = LongText().substr(0, 600);
    ULONG first = 0;
    ULONG second = 0;
    ASSERT_EQ(voice->Speak(text.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, &first), S_OK);
    ASSERT_EQ(voice->Speak(u"第二段。", SPF_ASYNC | SPF_IS_NOT_XML, &second), S_OK);
    // Stream numbers follow the order of the Speak calls, one apart.
    EXPECT_EQ(second, first + 1);
    // A timeout of 0 only polls, and S_FALSE means the time ran out before the queue was empty.
    EXPECT_EQ(voice->WaitUntilDone(0), S_FALSE) << "Speak returned while the voice still speaks";
    EXPECT_EQ(voice->WaitUntilDone(INFINITE), S_OK);

    // The voice holds a reference to the stream too and has to give it up first, or the Release
    // below would not be the last.
    voice->SetOutput(nullptr, FALSE);
    stream.Release();  // the last reference closes the file
    const WavInfo both = ReadWav(dir / "queue.wav");

    ASSERT_EQ(SpeakToFile(voice, dir / "one.wav", format, text), S_OK);
    ASSERT_EQ(SpeakToFile(voice, dir / "two.wav", format, u"第二段。"), S_OK);
    // The shared file must last as long as the two texts spoken separately. A lost text would make
    // it shorter, and one written over the other would too.
    EXPECT_NEAR(both.seconds, ReadWav(dir / "one.wav").seconds + ReadWav(dir / "two.wav").seconds, 0.1);
}

TEST(VoiceAsyncTest, PurgeStopsLongSpeechAtOnce)
{
    OwnSoundServer sound;
    ASSERT_TRUE(sound.IsRunning());
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.IsRecording());
    const std::u16string text = LongText();
    ASSERT_EQ(voice->Speak(text.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr), S_OK);
    ASSERT_EQ(voice->Speak(text.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr), S_OK);
    // Makes sure the purge hits speech that is already sounding, not merely queued.
    ASSERT_TRUE(recorder.WaitForSound()) << "the speech plays";

    // No text and no SPF_ASYNC: the call only empties the queue, dropping both the text being
    // spoken and the one behind it.
    ASSERT_EQ(voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr), S_OK);
    EXPECT_EQ(voice->WaitUntilDone(INFINITE), S_OK);
    // Minutes of queued speech are dropped: the sink falls silent and stays so.
    ASSERT_TRUE(recorder.WaitForSilence(0.3));
    const auto samples = recorder.Stop();
    // 48000 frames of two channels are 96000 samples a second, and three tenths of that are 28800.
    const size_t tail = 48000 * 2 * 3 / 10;  // the last 300 ms
    // Keeps the iterator below from going before the start of the recording.
    ASSERT_GT(samples.size(), tail);
    EXPECT_EQ(Peak({samples.end() - static_cast<long>(tail), samples.end()}), 0.0);
}

TEST(VoiceAsyncTest, CallsFromSeveralThreads)
{
    TempDir dir;
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    CComPtr<ISpStream> stream = BindFile(dir / "threads.wav", PcmFormat(16000, 16, 1));
    ASSERT_TRUE(stream);
    ASSERT_EQ(voice->SetOutput(stream, TRUE), S_OK);

    std::vector<std::thread> threads;
    // Shared by all four threads, hence atomic. It is checked once they have been joined.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                if (FAILED(voice->Speak(u"一二三。", SPF_ASYNC | SPF_IS_NOT_XML, nullptr)))
                    ++failures;
                LONG rate = 0;
                voice->GetRate(&rate);
                voice->SetVolume(static_cast<USHORT>(50 + t));
                CComPtr<ISpStreamFormat> output;
                voice->GetOutputStream(&output);
                // Threads wait on their second and fourth passes only, so waiting in one thread
                // overlaps with queueing in the others.
                if (i % 2)
                    voice->WaitUntilDone(INFINITE);
            }
        });
    // The threads use voice by reference, so they have to end before it is touched for the last
    // time.
    for (auto& thread : threads)
        thread.join();
    // A thread's last pass does not wait, so some of its speech may still be queued here.
    EXPECT_EQ(voice->WaitUntilDone(INFINITE), S_OK);
    EXPECT_EQ(failures, 0);
    voice->SetOutput(nullptr, FALSE);
    stream.Release();
    // Four threads with five texts each make 20 utterances, so this asks for more than a quarter
    // of a second from each on average.
    EXPECT_GT(ReadWav(dir / "threads.wav").seconds, 5.0);
}

TEST(VoiceAsyncTest, ReleasingTheVoiceWhileItSpeaksStopsIt)
{
    // Minutes of speech on the device: releasing the voice returns without
    // playing them out (the test would time out otherwise).
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    const std::u16string text = LongText();
    ASSERT_EQ(voice->Speak(text.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr), S_OK);
    SPVOICESTATUS status{};
    // The current stream is 0 until the queued text has begun. Releasing earlier would test only
    // the dropping of a text that was never started.
    while (voice->GetStatus(&status, nullptr) == S_OK && status.ulCurrentStream == 0)
        std::this_thread::yield();
    voice.Release();
    EXPECT_FALSE(voice);
}

TEST(VoiceAsyncTest, StatusTellsHowFarTheSpeechHasGot)
{
    TempDir dir;
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    CComPtr<ISpStream> stream = BindFile(dir / "status.wav", PcmFormat(22050, 16, 1));
    ASSERT_TRUE(stream);
    ASSERT_EQ(voice->SetOutput(stream, TRUE), S_OK);

    SPVOICESTATUS status{};
    ASSERT_EQ(voice->GetStatus(&status, nullptr), S_OK);
    EXPECT_EQ(status.dwRunningState, SPRS_DONE);

    const std::u16string text = LongText();
    ULONG number = 0;
    ASSERT_EQ(voice->Speak(text.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, &number), S_OK);
    ULONG last = 0;
    int samples = 0;
    // The 10 ms timeout sets the pace of the polling as well as ending the loop once the queue is
    // empty.
    while (voice->WaitUntilDone(10) == S_FALSE) {
        ASSERT_EQ(voice->GetStatus(&status, nullptr), S_OK);
        if (status.ulCurrentStream == 0)
            continue;  // not yet begun
        EXPECT_EQ(status.ulCurrentStream, number);
        EXPECT_EQ(status.dwRunningState, SPRS_IS_SPEAKING);
        // The position may stand still between two polls but must not go back, and it stays below
        // the length of the text while speech runs.
        EXPECT_GE(status.ulInputSentPos, last);
        EXPECT_LT(status.ulInputSentPos, text.size());
        last = status.ulInputSentPos;
        ++samples;
    }
    EXPECT_GT(samples, 3);
    // The last position seen must lie past 3500 of the 7000 characters, so a position stuck near
    // the start fails even though it never goes back.
    EXPECT_GT(last, text.size() / 2);
    ASSERT_EQ(voice->GetStatus(&status, nullptr), S_OK);
    EXPECT_EQ(status.dwRunningState, SPRS_DONE);
    EXPECT_EQ(status.ulCurrentStream, 0u);
    // The number of the last queued stream outlives the speech, while the current one returns to
    // 0.
    EXPECT_EQ(status.ulLastStreamQueued, number);
    voice->SetOutput(nullptr, FALSE);
}
