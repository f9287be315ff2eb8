#include "reading/LatinTokens.h"

#include "reading/NumberWords.h"

#include <algorithm>
#include <array>

namespace reading {

namespace {

using namespace std::string_view_literals;

bool IsLetter(char16_t c)
{
    return NumberText::IsLatinLetter(c);
}

bool IsDigit(char16_t c)
{
    return NumberText::IsDigit(c);
}

bool IsAlphanumeric(char16_t c)
{
    return IsLetter(c) || IsDigit(c);
}

bool IsSmall(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

// Letters said one by one ("x i n g").
std::u16string Spelt(std::u16string_view letters)
{
    std::u16string out;
    for (std::size_t k = 0; k < letters.size(); ++k)
        out += (k == 0 ? u"" : u" ") + std::u16string(1, letters[k]);
    return out;
}

// Names written with signs, and how they are said.
constexpr std::array kSignedNames = {
    std::pair{u"ASP.NET"sv, u"ASP dot net"sv}, std::pair{u".NET"sv, u"dot net"sv},
    std::pair{u"C++"sv, u"C plus plus"sv},     std::pair{u"C#"sv, u"C sharp"sv},
    std::pair{u"F#"sv, u"F sharp"sv},
};

// Trades between two sides, the 2 said "to".
constexpr std::array kTrades = {u"B2B"sv, u"B2C"sv, u"C2C"sv, u"C2B"sv, u"P2P"sv,
                                u"O2O"sv, u"B2G"sv, u"G2B"sv, u"G2C"sv, u"A2A"sv};

// The signs of an address, and how they are said.
std::u16string_view AddressSign(char16_t c)
{
    switch (c) {
    case u'.': return u"点";
    case u'@': return u" at ";
    case u'/': return u"斜杠";
    case u':': return u"冒号";
    case u'-': return u"杠";
    case u'_': return u"下划线";
    case u'?': return u"问号";
    case u'=': return u"等于";
    case u'&': return u" and ";
    case u'#': return u"井号";
    case u'%': return u"百分号";
    case u'~': return u"波浪号";
    case u'+': return u"加";
    default: return {};
    }
}

bool InAddress(char16_t c)
{
    return IsAlphanumeric(c) || !AddressSign(c).empty();
}

// The words of an address from `from` to `to`: letters as words, digits one
// by one, each sign by its name; "http" and "https" spelt out.
std::u16string AddressWords(const NumberText& text, std::size_t from, std::size_t to)
{
    std::u16string out;
    for (std::size_t p = from; p < to;) {
        if (IsDigit(text.At(p))) {
            std::string digits;
            while (p < to && IsDigit(text.At(p)))
                digits += static_cast<char>(text.At(p++));
            out += DigitWords(digits, DigitStyle::Plain);
        } else if (IsLetter(text.At(p))) {
            std::u16string word;
            while (p < to && IsLetter(text.At(p)))
                word += text.At(p++);
            if (word == u"http" || word == u"https" || word == u"HTTP" || word == u"HTTPS")
                out += Spelt(word) + u" ";
            else
                out += word;
        } else {
            out += AddressSign(text.At(p++));
        }
    }
    return out;
}

// Where the address that starts at `pos` ends: at what no address holds, and
// without a sign of a sentence at its end (网址www.example.com。).
std::size_t AddressEnd(const NumberText& text, std::size_t pos)
{
    std::size_t end = pos;
    while (InAddress(text.At(end)))
        ++end;
    while (end > pos && !IsAlphanumeric(text.At(end - 1)) && text.At(end - 1) != u'/')
        --end;
    return end;
}

// An e-mail address from `pos`: its end, or `pos` when there is none.
std::size_t EmailEnd(const NumberText& text, std::size_t pos)
{
    std::size_t p = pos;
    while (IsAlphanumeric(text.At(p)) || u"._%+-"sv.find(text.At(p)) != std::u16string_view::npos)
        ++p;
    if (p == pos || text.At(p) != u'@')
        return pos;
    std::size_t q = p + 1;
    std::size_t dots = 0;
    while (IsAlphanumeric(text.At(q)) || text.At(q) == u'-' ||
           (text.At(q) == u'.' && IsAlphanumeric(text.At(q + 1)) && ++dots))
        ++q;
    return dots > 0 && IsLetter(text.At(q - 1)) ? q : pos;
}

// Whether `text` starts with `word` (ASCII) in any case of its letters. Only
// ASCII is compared: a Chinese character is never one of the word's signs
// (丫 is U+4E2B, whose low byte is '+').
bool StartsWithAnyCase(std::u16string_view text, std::u16string_view word)
{
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[i]) != lower(word[i]))
            return false;
    return true;
}

// A token of letters and digits from `pos`, letters first, read by its parts;
// false for what the readers of numbers say better: capitals before digits
// (CA1234, G123, MP3) are a code or a model.
bool ReadLettersAndDigits(const NumberText& text, std::size_t& pos, std::u16string& out)
{
    std::size_t end = pos;
    while (IsAlphanumeric(text.At(end)))
        ++end;
    const std::u16string_view token = text.From(pos).substr(0, end - pos);
    const std::size_t firstDigit = token.find_first_of(u"0123456789");
    if (firstDigit == std::u16string_view::npos || !IsLetter(token.front()))
        return false;
    const bool capitalsThenDigits =
        firstDigit <= 3 && std::all_of(token.begin(), token.begin() + static_cast<long>(firstDigit),
                                       [](char16_t c) { return c >= u'A' && c <= u'Z'; }) &&
        std::all_of(token.begin() + static_cast<long>(firstDigit), token.end(), IsDigit);
    // A version (v1.2.3) goes on to the reader of dotted numbers.
    const bool dottedNumberFollows = IsDigit(token.back()) && text.At(end) == u'.' && IsDigit(text.At(end + 1));
    if (capitalsThenDigits || dottedNumberFollows)
        return false;
    out.clear();
    for (std::size_t i = 0; i < token.size();) {
        std::size_t j = i;
        if (IsDigit(token[i])) {
            while (j < token.size() && IsDigit(token[j]))
                ++j;
            out += DigitWords(std::string(token.begin() + static_cast<long>(i), token.begin() + static_cast<long>(j)),
                              DigitStyle::Plain);
        } else {
            while (j < token.size() && IsLetter(token[j]))
                ++j;
            const std::u16string_view letters = token.substr(i, j - i);
            // A name is spelt: "xinghe" is no English word to read.
            if (std::all_of(letters.begin(), letters.end(), IsSmall))
                out += Spelt(letters);
            else
                out += letters;
        }
        i = j;
    }
    pos = end;
    return true;
}

}  // namespace

bool ReadLatinToken(const NumberText& text, std::size_t& pos, std::u16string& out)
{
    // Every token starts with a Latin letter or digit, or .NET's dot: the
    // Chinese text around is passed over at once.
    const char16_t first = text.At(pos);
    if (!IsAlphanumeric(first) && first != u'.')
        return false;
    const char16_t before = pos > 0 ? text.At(pos - 1) : 0;
    if (IsAlphanumeric(before) || u"._@#+-/"sv.find(before) != std::u16string_view::npos)
        return false;
    const std::u16string_view rest = text.From(pos);
    for (const auto& [written, said] : kSignedNames) {
        if (StartsWithAnyCase(rest, written) && !IsAlphanumeric(text.At(pos + written.size()))) {
            out = said;
            pos += written.size();
            return true;
        }
    }
    if (!IsAlphanumeric(text.At(pos)))
        return false;
    if (StartsWithAnyCase(rest, u"http://") || StartsWithAnyCase(rest, u"https://") || StartsWithAnyCase(rest, u"www.")) {
        const std::size_t end = AddressEnd(text, pos);
        out = AddressWords(text, pos, end);
        pos = end;
        return true;
    }
    if (const std::size_t end = EmailEnd(text, pos); end > pos) {
        out = AddressWords(text, pos, end);
        pos = end;
        return true;
    }
    for (const std::u16string_view trade : kTrades) {
        if (rest.starts_with(trade) && !IsAlphanumeric(text.At(pos + trade.size()))) {
            out = std::u16string(1, trade[0]) + u" to " + trade[2];
            pos += trade.size();
            return true;
        }
    }
    return ReadLettersAndDigits(text, pos, out);
}

}  // namespace reading
