#include "app/text/EpubText.h"

#include "app/text/EpubContents.h"
#include "app/text/EpubDocument.h"
#include "app/text/EpubMarkup.h"
#include "app/text/EpubPackage.h"
#include "app/text/ZipArchive.h"
#include "platform/base/Utf.h"

#include <libxml/xmlerror.h>
#include <zip.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace epub;
using Problem = EpubText::Problem;

void IgnoreMessage(void*, const char*, ...) {}
void IgnoreError(void*, xmlErrorPtr) {}

// libxml2 never writes to the terminal while a book is read: what it finds
// wrong in a book's markup is the book's problem, told by the reader's
// result. Its handlers are the calling thread's own, and are put back.
class QuietLibxml {
public:
    QuietLibxml()
        : m_generic(xmlGenericError),
          m_genericContext(xmlGenericErrorContext),
          m_structured(xmlStructuredError),
          m_structuredContext(xmlStructuredErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
        xmlSetStructuredErrorFunc(nullptr, IgnoreError);
    }
    ~QuietLibxml()
    {
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    }
    QuietLibxml(const QuietLibxml&) = delete;
    QuietLibxml& operator=(const QuietLibxml&) = delete;

private:
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
};

enum class DocumentRead { Read, Damaged, TooLarge };

// Streams a spine document into `document`, counting what it unpacks to
// against `markupLeft`.
DocumentRead ReadDocument(zip_t* archive, const std::string& name, std::uint64_t& markupLeft, DocumentText& document)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0)
        return DocumentRead::Damaged;
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > markupLeft)
        return DocumentRead::TooLarge;
    const ZipFile file(zip_fopen(archive, name.c_str(), 0));
    if (!file)
        return DocumentRead::Damaged;
    std::vector<char> buffer(65536);
    for (;;) {
        // A damaged stream or a wrong checksum (told at the end) is an error here.
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0)
            return DocumentRead::Damaged;
        if (got == 0)
            break;
        if (static_cast<std::uint64_t>(got) > markupLeft)
            return DocumentRead::TooLarge;
        markupLeft -= static_cast<std::uint64_t>(got);
        if (!document.Add(std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return DocumentRead::TooLarge;
    }
    return document.Finish() ? DocumentRead::Read : DocumentRead::TooLarge;
}

// The text of the spine's documents, and where each document and each
// anchor the contents point to start in it.
struct SpineText {
    BookText text;
    std::map<std::string, std::size_t> documentStarts;
    std::map<std::pair<std::string, std::string>, std::size_t> anchors;  // by document and id
};

// Streams the text of `documents` from the archive into `spine`, within
// `limit`; a document that cannot be read is named in `leftOut`, and what it
// gave before the damage showed is not kept either.
Problem ReadSpine(zip_t* archive, const std::vector<std::string>& documents, const Contents& contents,
                  std::uint64_t limit, SpineText& spine, std::vector<std::string>& leftOut)
{
    spine.text.limit = limit;
    std::uint64_t markupLeft = limit;
    static const std::set<std::string> kNoIds;
    for (const std::string& path : documents) {
        const std::size_t start = spine.text.text.size();
        const auto wanted = contents.wantedIds.find(path);
        DocumentText document(spine.text, wanted == contents.wantedIds.end() ? kNoIds : wanted->second);
        switch (ReadDocument(archive, path, markupLeft, document)) {
        case DocumentRead::TooLarge: return Problem::TooLarge;
        case DocumentRead::Damaged:
            spine.text.text.resize(start);
            if (std::find(leftOut.begin(), leftOut.end(), path) == leftOut.end())
                leftOut.push_back(path);
            continue;
        case DocumentRead::Read: break;
        }
        spine.documentStarts.emplace(path, start);
        for (const auto& [id, at] : document.Anchors())
            spine.anchors.emplace(std::make_pair(path, id), at);
    }
    return Problem::None;
}

// The book read whole, with each kind of name that was cut.
EpubText BookOf(const Package& package, const Contents& contents, SpineText spine, std::vector<std::string> leftOut)
{
    EpubText book;
    book.chapters = ChaptersOf(contents, spine.documentStarts, spine.anchors, spine.text.text.size());
    book.text = std::move(spine.text.text);
    book.title = Utf8ToUtf16Replacing(package.title);
    book.author = Utf8ToUtf16Replacing(package.author);
    book.leftOut = std::move(leftOut);
    if (package.titleCut)
        book.cut.push_back(EpubText::Cut::Title);
    if (package.authorCut)
        book.cut.push_back(EpubText::Cut::Author);
    if (contents.labelCut)
        book.cut.push_back(EpubText::Cut::ChapterTitle);
    return book;
}

// A book refused for `problem`; only a damaged part names what was left out.
EpubText Refused(Problem problem, std::vector<std::string> leftOut = {})
{
    EpubText book;
    book.problem = problem;
    if (problem == Problem::DamagedPart)
        book.leftOut = std::move(leftOut);
    return book;
}

}  // namespace

EpubText ReadEpubText(std::string_view bytes, std::uint64_t limit, DamagedParts damaged)
{
    const QuietLibxml quiet;
    const ZipArchive archive = OpenZipArchive(bytes);
    if (!archive)
        return Refused(Problem::NotAnArchive);
    std::set<std::string> encrypted;
    Package package;
    std::vector<std::string> documents;
    Problem problem = ReadEncryption(archive.get(), encrypted);
    if (problem == Problem::None)
        problem = ReadPackage(archive.get(), package);
    if (problem == Problem::None)
        problem = SpineDocuments(package, encrypted, documents);
    if (problem != Problem::None)
        return Refused(problem);
    const Contents contents = ReadContents(archive.get(), package);
    SpineText spine;
    std::vector<std::string> leftOut;
    if (const Problem read = ReadSpine(archive.get(), documents, contents, limit, spine, leftOut);
        read != Problem::None)
        return Refused(read);
    if (!leftOut.empty() && damaged == DamagedParts::Refuse)
        return Refused(Problem::DamagedPart, std::move(leftOut));
    EpubText book = BookOf(package, contents, std::move(spine), std::move(leftOut));
    book.cover = ReadCover(archive.get(), package, encrypted);
    return book;
}
