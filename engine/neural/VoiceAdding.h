#pragma once
// Adding a natural voice to the user's own voices: an archive as its
// publisher made it (tar, compressed or not, zip or 7z, holding one folder),
// unpacked with libarchive, or a folder copied. Whatever the archive or the
// folder holds is taken as possibly hostile: an entry with an absolute path or
// a `..`, a link, a device, a pipe, an entry past its limit or more than the
// limit in all is refused by its name. It is unpacked into a folder of its
// own beside the voices, whose name starts with a dot (FindVoiceFolders()
// passes over it), recognised as a voice of a family and checked there, and
// only then renamed into place: a voice is in the folder whole, or not at
// all, and a refused or failed one leaves nothing behind. What an adding
// killed on the way left is removed by a later one, after a day.

#include "engine/neural/VoiceCheck.h"
#include "engine/neural/VoiceFolders.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine::neural {

// Limits of what is unpacked or copied: an entry may be as large as a model
// can be (VoiceFolders.h), all of them together a few models.
inline constexpr std::uint64_t kVoiceEntryLimit = std::uint64_t{2} << 30;
inline constexpr std::uint64_t kVoiceTotalLimit = std::uint64_t{8} << 30;
inline constexpr std::uint64_t kVoiceEntriesLimit = 100000;

enum class VoiceAddProblem {
    None,
    CannotRead,      // the archive or folder cannot be read (detail: what the system or libarchive says; entry: where)
    NotFileOrFolder, // the source is neither a file nor a folder (a device, a pipe)
    NotAnArchive,    // no archive of the formats read (detail: what libarchive says)
    UnsafePath,      // an entry whose path is absolute, holds `..` or is not text (entry)
    Link,            // an entry that is a symbolic or a hard link (entry)
    Special,         // an entry that is a device, a pipe or a socket (entry)
    Duplicate,       // an entry that is in the archive twice (entry)
    EntryTooLarge,   // an entry past kVoiceEntryLimit (entry)
    TooMuch,         // past kVoiceTotalLimit, or more than kVoiceEntriesLimit entries (entry: the one past it)
    NoTopFolder,     // the archive's entries are not all in one folder (entry: one that is not)
    BadName,         // the voice's name, its top folder's or the folder's, cannot be a voice's (entry: the name)
    NotAVoice,       // what it holds is no voice (voice: the folder's problem)
    Exists,          // a voice of that name is in the user's voices already (path: it)
    CannotWrite,     // the voices folder cannot be written (entry: the file; error: errno)
    Unusable,        // it is a voice of a family, but its check failed (check: how)
    Interrupted,     // the caller asked to stop
};

struct VoiceAdd {
    VoiceAddProblem problem = VoiceAddProblem::None;
    std::string entry;   // the entry or file concerned, as the archive or the folder names it
    std::string detail;  // see VoiceAddProblem
    int error = 0;       // errno, for CannotRead and CannotWrite
    std::string name;    // the voice's name, once known
    std::string path;    // where the voice is (or is already, for Exists)
    VoiceFolder voice;   // what was found in it, once unpacked
    VoiceCheck check;    // its check, once made
};

struct VoiceAddOptions {
    bool overwrite = false;  // a voice of the same name is replaced, once the new one is complete and checked
    // Checks the unpacked voice before it is put in place (CheckVoice with the
    // worker program); none to put it in place unchecked.
    std::function<VoiceCheck(const VoiceFolder&)> check;
    // Asked between entries and blocks: true stops the adding, and nothing
    // of it stays.
    std::function<bool()> interrupted;
};

// Adds the voice in `source` (an archive or a folder) to `voicesFolder`,
// made when missing, as <voicesFolder>/NAME, NAME being the archive's top
// folder's name or the folder's own.
VoiceAdd AddVoice(const std::string& source, const std::string& voicesFolder, const VoiceAddOptions& options);

}  // namespace engine::neural
