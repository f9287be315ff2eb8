#pragma once
// The voices and output formats as the main dialog offers them, for listing
// and for finding the one a command line names.

#include "platform/sapi/Sapi.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

struct VoiceEntry {
    std::string id;    // the voice's language tag in the engine, "cmn-latn-pinyin"
    std::string name;  // the name the main dialog shows
    CComPtr<ISpObjectToken> token;
    bool readsThroughFrontEnd = false;  // a Mandarin voice, which needs the reading dictionary
};

// Every voice, the default first.
std::vector<VoiceEntry> ListVoices();

// A voice by its id (any case) or its name (exactly).
std::optional<VoiceEntry> FindVoice(const std::vector<VoiceEntry>& voices, const std::string& idOrName);

// The 36 format names in the main dialog's order.
std::vector<std::string> ListFormats();

// The stream-format code of a format name (any case), if it is one of them.
std::optional<int> FindFormat(const std::string& name);

// `voices` and `formats`: one a line.
int RunVoices(std::ostream& out, std::ostream& messages);
int RunFormats(std::ostream& out);

}  // namespace cli
