#pragma once
// What the command line says when the reading dictionary cannot be loaded.

#include "reading/Dictionary.h"

#include <ostream>

namespace cli {

// Tells why the dictionary could not be loaded, in words a user can act on.
void ReportDictionary(const reading::DictionaryError& error, std::ostream& messages);

}  // namespace cli
