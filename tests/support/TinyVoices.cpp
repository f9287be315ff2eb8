/*
 * Builds small voice folders by running a Python script for the chosen family, and turns recorded
 * samples back into token names. A token's id is its place in the list given to the script, and
 * HeardTokens needs that same list, so its order links what is made to what is heard. The makers
 * return an empty string on success and a message on failure, which lets tests compare the result
 * with "".
 */
#include "support/TinyVoices.h"

#include "support/Process.h"

#include <cmath>
#include <cstdio>

namespace testsupport {

std::string TinyVitsScript()
{
    return TEMBRIX_TINY_VITS_SCRIPT;
}

std::string TinyMatchaScript()
{
    return TEMBRIX_TINY_MATCHA_SCRIPT;
}

std::string TinyKokoroScript()
{
    return TEMBRIX_TINY_KOKORO_SCRIPT;
}

std::string MakeTinyVoice(const std::string& script, const std::filesystem::path& folder,
                          const std::vector<std::string>& tokens, const std::vector<std::string>& words,
                          const std::vector<std::string>& options)
{
    // Debian's Python, which has python3-onnx, whatever python3 is first on the PATH.
    std::vector<std::string> argv = {"/usr/bin/python3", script};
    // Options, folder, tokens as "name=id", "--", then words. The "--" is needed because words
    // hold a "=" too: "#0=1" is a token and "hello=h,ai1" a word.
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(folder.string());
    for (std::size_t id = 0; id < tokens.size(); ++id)
        argv.push_back(tokens[id] + "=" + std::to_string(id));
    argv.push_back("--");
    argv.insert(argv.end(), words.begin(), words.end());
    const ProcessResult made = RunProcess(argv, "");
    // The exit status alone decides: error output of a script that ends with 0 is dropped.
    return made.exitStatus == 0 ? std::string() : "the tiny voice could not be made: " + made.err;
}

std::vector<std::string> TinyVitsTokens()
{
    std::vector<std::string> tokens = {"_", "#0", "，", "。"};
    for (const char* initial : {"^", "b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h", "j", "q", "x", "zh",
                                "ch", "sh", "r", "z", "c", "s"})
        tokens.push_back(initial);
    // Finals follow the 4 marks and 22 initials, so "a1" has id 26 and "ai1" 31. The 39 finals in
    // 5 tones bring the list to 221 ids, below the 500 at which HeardTokens sees the next speaker.
    for (const char* final : {"a", "ai", "an", "ang", "ao", "e", "ei", "en", "eng", "er", "i", "ia", "ian", "iang",
                              "iao", "ie", "in", "ing", "iong", "iou", "ii", "iii", "o", "ong", "ou", "u", "ua", "uai",
                              "uan", "uang", "uei", "uen", "ueng", "uo", "v", "van", "ve", "vn", "io"})
        for (char tone = '1'; tone <= '5'; ++tone)
            tokens.push_back(final + std::string(1, tone));
    return tokens;
}

std::string MakeTinyVits(const std::filesystem::path& folder, const std::vector<std::string>& options)
{
    return MakeTinyVoice(TinyVitsScript(), folder, TinyVitsTokens(), {"hello=h,ai1"}, options);
}

std::string MakeTinyVoiceOfFamily(const std::string& family, const std::filesystem::path& voicesFolder)
{
    const std::filesystem::path folder = voicesFolder / family;
    if (family == "vits")
        return MakeTinyVits(folder, {"--speakers", "2"});
    if (family == "matcha")
        return MakeTinyVoice(TinyMatchaScript(), folder,
                             {"_", "，", "。", "yin2", "hang2", "zhang3", "shuo1", "di4", "er4", "zhang1", "hen3",
                              "zhong4", "yao4"});
    // Kokoro's syllables are learnt from its lexicon, of characters our
    // dictionary reads one way only: their initials, finals and tones.
    std::vector<std::string> tokens = {"$", " ", ",", ".", "!", "?", ";", ":"};
    for (const char* phoneme : {"y", "N", "h", "A", "z", "d", "i", "R", "s", "U", "E", "W", "Y", "1", "2", "3", "4",
                                "5"})
        tokens.push_back(phoneme);
    const std::string made = MakeTinyVoice(TinyKokoroScript(), folder, tokens,
                                           {"银=y,N,2", "航=h,A,2", "掌=z,A,3", "章=z,A,1", "第=d,i,4", "二=R,4",
                                            "硕=s,U,4", "狠=h,E,3", "众=z,W,4", "耀=y,Y,4"});
    // Without a finished voice there may be no folder to hold the link below.
    if (!made.empty())
        return made;
    // With an error code the failure becomes a returned message, like the script's, and not an
    // exception.
    std::error_code linked;
    std::filesystem::create_directory_symlink("/usr/lib/x86_64-linux-gnu/espeak-ng-data", folder / "espeak-ng-data",
                                              linked);
    return linked ? "eSpeak NG's data could not be linked: " + linked.message() : std::string();
}

std::string HeardTokens(const std::vector<std::int16_t>& samples, const std::vector<std::string>& tokens,
                        unsigned sampleRate)
{
    std::string heard;
    auto add = [&](const std::string& word) { heard += (heard.empty() ? "" : " ") + word; };
    std::size_t silent = 0;
    // -1 stands for no speaker yet, so the first token after the start or a silence names its
    // speaker again.
    long speaker = -1;
    auto endSilence = [&] {
        if (silent == 0)
            return;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "<%.2f>", static_cast<double>(silent) / sampleRate);
        add(seconds);
        silent = 0;
        speaker = -1;
    };
    // One sample is read per group of four. After six silent samples the reads at 0 and 4 count
    // eight as silence, and a token held from 6 to 9 is still caught at 8.
    for (std::size_t i = 0; i < samples.size(); i += kTinySamplesPerToken) {
        if (samples[i] == 0) {
            silent += std::min(kTinySamplesPerToken, samples.size() - i);
            continue;
        }
        endSilence();
        // Undoes the scaling to 16 bits: 17399 gives level 531, which is speaker 1 and id 31. A
        // plain id 0 has level 0 and so is heard as silence.
        const long level = std::lround(samples[i] / 32.767);
        const long id = level % 500;
        if (level / 500 != speaker) {
            speaker = level / 500;
            if (speaker > 0)
                add(std::to_string(speaker) + ":");
        }
        add(level >= 0 && static_cast<std::size_t>(id) < tokens.size() ? tokens[static_cast<std::size_t>(id)] : "?");
    }
    // Silence is written when a token follows it, so a stretch at the very end has to be written
    // here.
    endSilence();
    return heard;
}

}  // namespace testsupport
