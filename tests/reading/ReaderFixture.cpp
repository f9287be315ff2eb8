/*
 * Builds one reader on first use and hands the same one to later callers; a dictionary that did
 * not load throws with its path and cause.
 */
#include "reading/ReaderFixture.h"

#include "reading/SharedDictionary.h"

#include <stdexcept>

namespace testsupport {

const reading::Reader& TheReader()
{
    static const reading::Reader reader = [] {
        const reading::SharedDictionaryLoad load = reading::SharedDictionary();
        if (!load.dictionary)
            throw std::runtime_error("no reading dictionary at " + load.error.path + ": " + load.error.detail);
        return reading::Reader(load.dictionary);
    }();
    return reader;
}

}  // namespace testsupport
