#pragma once
// How the words of a user's dictionary are compared with a text: full-width
// letters and digits as ASCII, Latin letters in lower case, and characters
// only Traditional writing uses as their Simplified forms (樂 as 乐). Each
// UTF-16 unit folds to one unit, so a match found in the folded text is the
// same span of the text itself.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reading {

class WordFolding {
public:
    // Traditional characters fold to the Simplified ones paired with them
    // (pairs outside the Basic Multilingual Plane are left out).
    explicit WordFolding(const std::vector<std::pair<char32_t, char32_t>>& traditional = {});

    char16_t operator()(char16_t unit) const { return m_table[unit]; }
    std::u16string Fold(std::u16string_view text) const;

    // The folding of this process, made once from the reading dictionary's
    // Traditional characters; when the dictionary cannot be loaded, one that
    // folds letters and digits only. Any thread.
    static std::shared_ptr<const WordFolding> Shared();

private:
    std::vector<char16_t> m_table;  // one entry per UTF-16 unit
};

// An ASCII letter or digit: where a Latin word goes on.
inline bool IsLatinWordUnit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

}  // namespace reading
