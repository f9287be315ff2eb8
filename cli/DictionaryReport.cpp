/*
 * Writes a single line naming the dictionary's path, a phrase chosen by the error's kind (anything
 * but NotFound or Damaged becomes "cannot be read"), its detail and two remedies.
 */
#include "cli/DictionaryReport.h"

namespace cli {

void ReportDictionary(const reading::DictionaryError& error, std::ostream& messages)
{
    messages << "tembrix-cli: the reading dictionary " << error.path
             << (error.kind == reading::DictionaryError::Kind::NotFound ? " is missing"
                 : error.kind == reading::DictionaryError::Kind::Damaged ? " is damaged"
                                                                          : " cannot be read")
             << " (" << error.detail << "); reinstall Tembrix, or name the file in TEMBRIX_READING_DICTIONARY.\n";
}

}  // namespace cli
