/*
 * Recognises lines that name a book, and answers two questions with them. Both public functions
 * walk a text through ForEachLine, whose callback can stop the walk, and judge its lines with
 * NameOfLine, which tries the title keys, then the author keys, then the 《》 form. One collects
 * names from the head of a text; the other accepts a text only while its lines are names or blank.
 */
#include "platform/base/BookNames.h"

#include "platform/base/BlankText.h"

#include <optional>

namespace {

constexpr std::size_t kHeadLines = 30;
// Longer than the titles of web novels and the pen names of their authors.
constexpr std::size_t kLongestTitle = 40;
constexpr std::size_t kLongestAuthor = 20;

enum class NameKind { Title, Author };

struct NamedLine {
    NameKind kind;
    std::u16string name;
};

bool IsName(std::u16string_view name, std::size_t longest)
{
    // The length counts UTF-16 units, so a character written as a surrogate pair counts as two.
    return !name.empty() && name.size() <= longest && name.find_first_of(u"。！？!?") == std::u16string_view::npos;
}

// The name a line gives after one of `keys` and a colon, if it does.
std::optional<std::u16string> AfterKey(std::u16string_view line, std::initializer_list<std::u16string_view> keys,
                                       std::size_t longest)
{
    for (const std::u16string_view key : keys) {
        if (!line.starts_with(key))
            continue;
        const std::u16string_view rest = TrimmedOfBlank(line.substr(key.size()));
        // A key with no colon after it, as in `作者的话`, is ordinary text and gives no name.
        if (rest.empty() || (rest.front() != u'：' && rest.front() != u':'))
            return std::nullopt;
        const std::u16string_view name = TrimmedOfBlank(rest.substr(1));
        if (IsName(name, longest))
            return std::u16string(name);
        return std::nullopt;
    }
    return std::nullopt;
}

// What a line (without its line break) says of the book, if anything.
std::optional<NamedLine> NameOfLine(std::u16string_view raw)
{
    const std::u16string_view line = TrimmedOfBlank(raw);
    if (const auto title = AfterKey(line, {u"书名", u"書名"}, kLongestTitle))
        return NamedLine{NameKind::Title, *title};
    if (const auto author = AfterKey(line, {u"作者", u"著者"}, kLongestAuthor))
        return NamedLine{NameKind::Author, *author};
    if (line.size() > 2 && line.front() == u'《' && line.back() == u'》') {
        const std::u16string_view name = TrimmedOfBlank(line.substr(1, line.size() - 2));
        // Marks inside the name mean more than one title: `《A》和《B》` would otherwise give `A》和《B`.
        if (IsName(name, kLongestTitle) && name.find_first_of(u"《》") == std::u16string_view::npos)
            return NamedLine{NameKind::Title, std::u16string(name)};
    }
    return std::nullopt;
}

// Calls `each` with every line of `text`, at most `most` of them, until it
// returns false.
template <typename Each>
void ForEachLine(std::u16string_view text, std::size_t most, Each each)
{
    // With `<=`, a text that ends in a line break yields one last empty line: "a\n" gives "a",
    // then "".
    for (std::size_t start = 0, count = 0; start <= text.size() && count < most; ++count) {
        const std::size_t end = std::min(text.find(u'\n', start), text.size());
        if (!each(text.substr(start, end - start)))
            return;
        start = end + 1;
    }
}

}  // namespace

BookNames BookNamesInHead(std::u16string_view text)
{
    BookNames names;
    ForEachLine(text, kHeadLines, [&](std::u16string_view line) {
        if (const std::optional<NamedLine> named = NameOfLine(line)) {
            std::u16string& slot = named->kind == NameKind::Title ? names.title : names.author;
            if (slot.empty())
                slot = named->name;
        }
        return names.title.empty() || names.author.empty();
    });
    return names;
}

bool HoldsOnlyBookNames(std::u16string_view text, std::u16string_view title, std::u16string_view author)
{
    bool named = false;
    bool only = true;
    ForEachLine(text, std::u16string_view::npos, [&](std::u16string_view raw) {
        const std::u16string_view line = TrimmedOfBlank(raw);
        // Blank lines leave `named` as it was, so a text of nothing else ends with false.
        if (line.empty())
            return true;
        // The comparison is exact and `line` is trimmed, so a `title` or `author` with blank space
        // at its ends matches no line.
        only = NameOfLine(line) || (!title.empty() && line == title) || (!author.empty() && line == author);
        named = named || only;
        // The first line that names nothing ends the walk with `only` false, which outweighs
        // earlier matches.
        return only;
    });
    return named && only;
}
