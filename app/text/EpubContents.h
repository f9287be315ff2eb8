#pragma once
// An EPUB book's own table of contents (the EPUB 3 navigation document, else
// the EPUB 2 NCX): its top-level entries, read before the book's text so that
// only the anchors they point to are looked for, and then the chapters where
// the text has them.

#include "app/text/EpubPackage.h"
#include "platform/base/BookChapter.h"

#include <zip.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace epub {

// A table of contents' top-level entries: the title and the href.
using TocEntries = std::vector<std::pair<std::string, std::string>>;

// The book's table of contents, and what it points to.
struct Contents {
    TocEntries entries;
    std::string path;  // of the document that holds it
    bool labelCut = false;
    std::vector<std::pair<std::string, std::string>> targets;  // document and id (or none), by entry
    std::map<std::string, std::set<std::string>> wantedIds;    // by document
};

// The table of contents: the navigation document's, else the NCX's; none
// when neither can be read or lists anything.
Contents ReadContents(zip_t* archive, const Package& package);

// The chapters of `contents` where a text `textSize` long has them, in its
// order: each entry starts at its anchor (`anchors`, by document and id),
// else at its document (`documentStarts`); one whose document is not in the
// text has none.
std::vector<BookChapter> ChaptersOf(const Contents& contents,
                                    const std::map<std::string, std::size_t>& documentStarts,
                                    const std::map<std::pair<std::string, std::string>, std::size_t>& anchors,
                                    std::size_t textSize);

}  // namespace epub
