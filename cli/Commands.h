#pragma once
// The commands of tembrix-cli. Each reads its input, writes its output and
// messages, and returns the process's exit status.

#include "cli/UserDictionaries.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;      // an input could not be read, or holds no text
inline constexpr int kExitUsage = 2;         // the command line asks for something that does not exist
inline constexpr int kExitNoDictionary = 3;  // the reading dictionary is missing or damaged
inline constexpr int kExitOutputFailed = 4;  // an output could not be made or written whole
inline constexpr int kExitNoEngine = 5;      // the speech engine or its voices are not installed
inline constexpr int kExitInterrupted = 128; // plus the signal: 130 for Ctrl-C, 143 for SIGTERM

// `pinyin`: one token per code point with the characters' own tones; with
// `spoken`, what the voice will say: the normalised line, a tab, and its
// syllables after the tone changes of 一 and 不, English in brackets.
// Both read with the user's dictionaries: plain `pinyin` with their
// readings, `normalize` and `pinyin --spoken` with their replacements too.
int RunPinyin(std::istream& in, std::ostream& out, std::ostream& messages, bool spoken,
              const UserDictionaryOptions& dictionaries);
int RunNormalize(std::istream& in, std::ostream& out, std::ostream& messages,
                 const UserDictionaryOptions& dictionaries);

struct ConvertOptions {
    std::vector<std::string> inputs;  // text files, or "-" for standard input
    std::string output;               // -o: a file, a folder to create, or an existing folder
    std::optional<unsigned> split;    // characters a file
    bool chapters = false;
    std::string voice;                // id or name; empty for the default voice
    std::string format = "22kHz 16 Bit Mono";
    int rate = 0;
    int volume = 100;
    double pauseScale = 1.0;          // times every pause of the voices read through the front end
    std::string type;                 // wav, mp3, opus, ogg, flac, m4b (engine::FileTypeNamed); empty to follow the extension
    unsigned jobs = 0;                // 0: one a core
    bool overwrite = false;           // a split may write into a folder that holds files
    bool resume = false;              // a split goes on where an earlier run of it stopped
    std::string subtitles;            // lrc, srt; empty for none
    bool quiet = false;
    bool allowDamaged = false;        // an EPUB book is converted without the documents that cannot be read
    UserDictionaryOptions dictionaries;  // and the one beside each input
    std::string cover;                // an image for every input, over the book's own or the one beside it
    bool noCover = false;             // no cover at all
    std::optional<std::string> title, author;  // over what the book or the text's head says (UTF-8)
};

// Reads standard input itself when an input is "-": the bytes as they are, for
// the decoding to judge.
int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& messages);

// `voices` with one of its options for natural voices: --add a voice from an
// archive or a folder, --check every voice folder again, or list --all of
// them with whether each can be used.
struct VoicesOptions {
    std::string add;         // an archive or a folder
    bool overwrite = false;  // --add replaces a voice of the same name
    bool check = false;
    bool all = false;
};

bool AsksForNaturalVoices(const VoicesOptions& options);
int RunNaturalVoices(const VoicesOptions& options, std::ostream& out, std::ostream& messages);

}  // namespace cli
