#pragma once
// The voices, output formats and file types as the dialogs offer them, for
// listing and for finding the one a command line names.

#include "engine/AudioFormat.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// The 36 format names in the main dialog's order, which sorts them as text.
std::vector<std::string> ListFormats();

// The format a name (any case) stands for, if it is one of them.
std::optional<engine::AudioFormat> FindFormat(const std::string& name);

// The file types by the names the command line takes them: "wav", "mp3", …;
// and those names in a sentence: "wav, mp3, opus, ogg, flac or m4b".
std::vector<std::string> FileTypeShortNames();
std::string FileTypeNames();

// `voices` and `formats`: one a line.
int RunVoices(std::ostream& out, std::ostream& messages);
int RunFormats(std::ostream& out);

}  // namespace cli
