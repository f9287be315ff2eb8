#pragma once
// What an EPUB book says of itself before its text is read: which files its
// encryption record names, where its container puts the package document,
// and that document's manifest, spine, title and author; the spine's
// documents in reading order. Each step refuses the book as EpubText says.

#include "app/text/EpubText.h"
#include "platform/base/BookCover.h"

#include <zip.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace epub {

// What the book's package document says: its manifest, its spine, where
// its NCX is, the book's title and author, and which item is its cover.
struct Package {
    struct Item {
        std::string href, mediaType, properties;
    };
    std::string path;                                 // in the archive
    std::map<std::string, Item> manifest;             // by id
    std::vector<std::pair<std::string, bool>> spine;  // idrefs in reading order, and whether linear
    std::string ncxId;                                // the spine's "toc": the NCX
    std::string title, author;
    bool titleCut = false, authorCut = false;
    // The cover's item: EPUB 3's with the property cover-image, else the one
    // EPUB 2's <meta name="cover" content="ID"/> names; empty for none.
    std::string coverId;
};

// The paths an encryption record names into `encrypted`; Encrypted when
// the archive itself encrypts an entry, or the record cannot be read (it
// may hide anything). Which of them matter is known once the documents are.
EpubText::Problem ReadEncryption(zip_t* archive, std::set<std::string>& encrypted);

// Reads the package document the container names into `package`.
EpubText::Problem ReadPackage(zip_t* archive, Package& package);

// The cover the package names, read within kLargestCoverBytes, its origin
// the entry's path; none when it names none. One that leaves the archive, is
// encrypted, missing or damaged has no bytes.
std::optional<BookCover> ReadCover(zip_t* archive, const Package& package, const std::set<std::string>& encrypted);

// The documents to read, in order, into `documents`; none may leave the
// archive or be encrypted.
EpubText::Problem SpineDocuments(const Package& package, const std::set<std::string>& encrypted,
                                 std::vector<std::string>& documents);

}  // namespace epub
