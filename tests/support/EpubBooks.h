#pragma once
// EPUB books made for tests as publishers' tools make them: a ZIP archive
// with "mimetype" first and stored, a container, a package document and
// XHTML chapters.

#include "support/Corpus.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using EpubFiles = std::vector<std::pair<std::string, std::string>>;

// How an archive's "mimetype" entry is written: stored as the format wants
// it, or as archivers often write it.
enum class Mimetype { Stored, Compressed, StoredWithExtraField };

// The bytes of an archive of `files` (name, content), made in `dir`, in that order.
std::string Archive(const TempDir& dir, const EpubFiles& files, Mimetype mimetype = Mimetype::Stored);

// A document too large to hold in a test: `head`, `count` times `unit`, then
// `tail`, made as it is compressed.
struct RepeatedDocument {
    std::string name, head, unit, tail;
    std::uint64_t count = 0;
};

// The archive of `files` and the document, which unpacks to hundreds of
// megabytes but is small packed.
std::string Archive(const TempDir& dir, const EpubFiles& files, const RepeatedDocument& document);

// The archive with the entry `name` damaged: its compressed data overwritten
// in the middle, or (`checksumOnly`) its data intact but its checksum wrong.
std::string Damaged(std::string archive, const std::string& name, bool checksumOnly = false);

// The container naming OEBPS/content.opf.
extern const std::string kContainer;

// A package document titled 三国演义 by 罗贯中 with the manifest's items and
// the spine's itemrefs given, and more of its metadata when given.
std::string Package(const std::string& manifest, const std::string& spine, const std::string& metadata = {});

// An XHTML document with `body`, its head holding a title and a style that
// are not read.
std::string Chapter(const std::string& body);

// An EPUB 3 book of two chapters with a navigation document whose top level
// names 第一回　宴桃园, 第一回（下） (an anchor inside the first chapter's
// document) and 第二回; with ruby, a script and a picture. Its text:
// "第一回　宴桃园\n滚滚长江，东逝水。\n浪花 淘尽英雄。\n第二回\n是非成败\n转头空。\n".
EpubFiles Book();

}  // namespace testsupport

namespace testsupport {

// An EPUB 3 book of `chapters` (title, paragraphs): each a document of its
// own, its title a heading and each paragraph a <p>, and each named by the
// navigation document's top level. Its text: each chapter's title and
// paragraphs, a line each.
EpubFiles ChapterBook(const std::vector<std::pair<std::string, std::vector<std::string>>>& chapters);

}  // namespace testsupport
