#pragma once
// Where natural voices are and what each folder of them holds. A voice is a
// folder as its publisher's archive unpacks, <data folder>/voices/NAME/, in
// each data folder (DataFolders(): the user's first); a name found in an
// earlier data folder hides the same name in later ones, so a user's own copy
// of a voice wins over the system's. Its family is told by its files alone,
// without reading a model:
//   Kokoro: voices.bin beside the acoustic model;
//   Matcha: the acoustic model and a vocoder (a .onnx file whose name holds
//           "vocos", "hifigan" or "vocoder", as the published vocoders are
//           named: vocos-22khz-univ.onnx, hifigan_v2.onnx) in the same folder;
//   VITS:   the acoustic model alone.
// The acoustic model is model.onnx when there is one, else the only other
// .onnx file that is no vocoder; every family needs tokens.txt and a lexicon
// (lexicon.txt, or lexicon-*.txt as the multilingual voices have them).
//
// A folder is read as it may come from anywhere: nothing in it is read whole
// but the small name file, each file's size is looked at before anything is
// read of it, and a link that leads nowhere or round in a loop, a device or a
// pipe is a reason, never a hang or a crash. Whether a model in a well-formed
// folder loads and speaks is another matter, found out by checking it in a
// process of its own (VoiceCheck.h).

#include "engine/neural/VoiceFamily.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine::neural {

// The optional file in a voice folder that names it for the user, UTF-8,
// one `key=value` a line, blank lines and lines starting with # left alone:
//   name=希尔贝壳女声
//   speaker.0=甲
//   speaker.12=乙
// `name` is the voice's Chinese name; `speaker.N` names the model's speaker
// number N. Other keys are left for later versions to give meaning to.
inline constexpr const char* kVoiceNameFile = "tembrix-voice.txt";

// Largest files read or handed to the runtime: the name file is read here;
// tokens and lexicons are read whole by the runtime when it loads the voice
// (published lexicons are a few MiB); a model is one protocol buffer, which
// cannot be larger than 2 GiB.
inline constexpr std::uint64_t kVoiceNameFileLimit = 64 * 1024;
inline constexpr std::uint64_t kVoiceTokensLimit = 4 * 1024 * 1024;
inline constexpr std::uint64_t kVoiceLexiconLimit = 64 * 1024 * 1024;
inline constexpr std::uint64_t kVoiceModelLimit = (std::uint64_t{2} << 30) - 1;
// A published voice's folder holds a dozen files, its data in folders of its
// own; voices/ holds a few voices.
inline constexpr std::size_t kVoiceFolderEntriesLimit = 10000;

enum class VoiceFolderProblem {
    None,
    CannotRead,     // the folder or a file of it cannot be looked at (detail: the file and what the system says)
    NotRegular,     // a file it needs is a device, a pipe or a folder (detail: the file)
    TooLarge,       // a file is past its limit above (detail: the file)
    TooManyFiles,   // the folder holds more than kVoiceFolderEntriesLimit files
    NoModel,        // no acoustic model: no .onnx file that is no vocoder
    SeveralModels,  // several .onnx files, none of them model.onnx (detail: their names)
    SeveralVocoders, // several vocoders (detail: their names)
    NoTokens,       // no tokens.txt
    NoLexicon,      // no lexicon.txt nor lexicon-*.txt
    BadNameFile,    // the name file is not as above (detail: the line, or what is wrong)
    BadName,        // the folder's name is not UTF-8 or holds control characters
    Hidden,         // a voice of the same name in an earlier data folder hides it (detail: that folder)
};

// A file a voice's configuration names, as it was when the folder was looked
// at: the check of a voice is kept for as long as its files stay so.
struct VoiceFile {
    std::string path;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since 1970
    friend bool operator==(const VoiceFile&, const VoiceFile&) = default;
};

struct VoiceFolder {
    std::string name;  // the folder's own name: a voice's stable name
    std::string path;  // the folder
    VoiceFolderProblem problem = VoiceFolderProblem::None;
    std::string detail;  // see VoiceFolderProblem

    // When problem is None:
    VoiceFamily family = VoiceFamily::Vits;
    std::string model;                  // the acoustic model
    std::string vocoder;                // Matcha's vocoder
    std::string voices;                 // Kokoro's voices.bin
    std::string tokens;                 // tokens.txt
    std::vector<std::string> lexicons;  // lexicon.txt first, then lexicon-*.txt by name
    std::string dataDir;                // espeak-ng-data/ when the folder has it (Kokoro's archives do)
    std::string chineseName;            // from the name file; empty when it gives none
    std::map<unsigned, std::string> speakerNames;  // from the name file
    // Every file above and the name file, with their sizes and times: what
    // the voice's check depends on.
    std::vector<VoiceFile> files;

    // Whether it is a voice of a family; whether that loads and speaks is its check's
    // to say (VoiceCheck.h).
    bool Recognised() const { return problem == VoiceFolderProblem::None; }
};

// What one folder holds, named `name` (its own name when empty).
VoiceFolder ExamineVoiceFolder(const std::string& path, const std::string& name = {});

// Every folder in `<folder>/voices/` of each folder of `dataFolders`, in
// that order, each folder's voices sorted by name; folders whose names start
// with a dot (the unfinished copies of VoiceAdding.h) are left out, and so
// are the voices of a voices/ holding more than kVoiceFolderEntriesLimit
// entries.
std::vector<VoiceFolder> FindVoiceFolders(const std::vector<std::string>& dataFolders);

// The same for DataFolders().
std::vector<VoiceFolder> FindVoiceFolders();

// The folder a user's own voices are added to: <first of DataFolders()>/voices.
std::string UserVoicesFolder();

// A family's name in English, for messages and lists: "VITS", "Matcha", "Kokoro".
const char* VoiceFamilyName(VoiceFamily family);

}  // namespace engine::neural
