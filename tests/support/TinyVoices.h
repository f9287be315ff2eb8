#pragma once
// Tiny natural voices made at test time by the scripts of tests/engine/voices/
// (with Debian's python3-onnx), laid out as the published voices are, whose
// audio shows which tokens reached the model: each token id becomes a level
// of id / 1000 held for four samples, and speaker S of a voice of several
// adds 500 S to it. The tests read the tokens back from the samples.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// The scripts, one a family.
std::string TinyVitsScript();
std::string TinyMatchaScript();
std::string TinyKokoroScript();

// Samples a token is held for.
inline constexpr std::size_t kTinySamplesPerToken = 4;

// A voice made in `folder` with `tokens` (their ids are their places) and a
// lexicon of `words` ("hello=h,ai1"); `options` go to the script first
// ("--speakers", "2", "--noisy", "--broken", "sample_rate"). The script's
// messages on failure.
std::string MakeTinyVoice(const std::string& script, const std::filesystem::path& folder,
                          const std::vector<std::string>& tokens, const std::vector<std::string>& words = {},
                          const std::vector<std::string>& options = {});

// A VITS voice in aishell3's layout with a token for every initial and every
// toned final ("^" for none), "#0" after each syllable, "，" and "。"; its
// lexicon knows "hello". Its tokens in the order of their ids.
std::vector<std::string> TinyVitsTokens();
std::string MakeTinyVits(const std::filesystem::path& folder, const std::vector<std::string>& options = {});

// A voice of each family that says the text "银行行长说，第2章很重要。" (the
// check's sentence), in a folder named after its family: "vits" (two
// speakers), "matcha" (its vocoder beside it) and "kokoro" (eSpeak NG's data
// linked beside it, as its archive has it).
inline const std::vector<std::string> kTinyFamilies = {"vits", "matcha", "kokoro"};
std::string MakeTinyVoiceOfFamily(const std::string& family, const std::filesystem::path& voicesFolder);

// What a run of 16-bit samples at the voice's own rate says: its tokens, a
// speaker's as "S:" before the first of each run of them, and each stretch
// of silence as "<SECONDS>" to the hundredth; anything else as "?".
std::string HeardTokens(const std::vector<std::int16_t>& samples, const std::vector<std::string>& tokens,
                        unsigned sampleRate);

}  // namespace testsupport
