#include "reading/NumberCodes.h"

#include "reading/NumberWords.h"
#include "reading/UnitWords.h"
#include "reading/lists/ReadingLists.h"

#include <algorithm>
#include <array>
#include <vector>

namespace reading {

namespace {

using namespace std::string_view_literals;

// After these, digits are a code: 邮编100080, 尾号1234.
const std::vector<std::u16string_view>& CodeWords()
{
    static const std::vector<std::u16string_view> words = [] {
        std::vector<std::u16string_view> out;
        for (const auto& entry : lists::Entries(lists::CodeWords()))
            out.push_back(entry.front());
        return out;
    }();
    return words;
}

// A code word this far back, with a question about it between
// (尾号是多少来着？6217还是6222？), makes the numbers after it codes too, up
// to the end of a sentence that asks nothing.
constexpr std::size_t kCodeQuestionReach = 30;
constexpr std::array kQuestionWords = {u"多少"sv, u"几"sv, u"什么"sv, u"哪"sv};

// Telephone numbers everyone knows, said digit by digit where they are
// called (拨打110, 急救120), not where they count (110个).
constexpr std::array kServiceNumbers = {u"110"sv, u"114"sv, u"119"sv, u"120"sv,   u"122"sv,
                                        u"12306"sv, u"12315"sv, u"12345"sv, u"10086"sv};
constexpr std::array kCallingWords = {u"拨"sv,   u"打"sv,   u"报警"sv, u"急救"sv, u"火警"sv, u"匪警"sv,
                                      u"交警"sv, u"求助"sv, u"呼叫"sv, u"致电"sv, u"热线"sv, u"客服"sv};
// And after them, where the call follows the number (给12345打电话, 120很快就到了).
constexpr std::array kCalledWords = {u"打电话"sv, u"电话"sv, u"热线"sv, u"报警"sv, u"求助"sv, u"求救"sv,
                                     u"很快"sv,   u"马上"sv, u"赶到"sv, u"赶来"sv, u"来了"sv, u"到了"sv,
                                     u"出警"sv,   u"出动"sv, u"接警"sv, u"接通"sv, u"打不通"sv, u"打通"sv};

bool AfterAny(const NumberText& text, std::size_t i, const auto& words)
{
    return std::any_of(words.begin(), words.end(), [&](std::u16string_view word) { return text.EndsWithBefore(i, word); });
}

bool BeforeAny(std::u16string_view after, const auto& words)
{
    return std::any_of(words.begin(), words.end(), [&](std::u16string_view word) { return after.starts_with(word); });
}

// Whether a code word was asked about before `start`, in this sentence or
// the one that asked.
bool AskedAboutACode(const NumberText& text, std::size_t start)
{
    const std::size_t from = start > kCodeQuestionReach ? start - kCodeQuestionReach : 0;
    std::size_t b = start;
    while (b > from && std::u16string_view(u"。！!\n").find(text.At(b - 1)) == std::u16string_view::npos)
        --b;
    const std::u16string_view before = text.From(b).substr(0, start - b);
    for (const std::u16string_view word : CodeWords()) {
        const std::size_t at = before.find(word);
        if (at == std::u16string_view::npos)
            continue;
        const std::u16string_view asked = before.substr(at + word.size());
        if (std::any_of(kQuestionWords.begin(), kQuestionWords.end(),
                        [&](std::u16string_view question) { return asked.find(question) != std::u16string_view::npos; }))
            return true;
    }
    return false;
}

// A mobile number of the mainland: 11 digits from 13 to 19.
bool IsMobileNumber(const std::string& digits)
{
    return digits.size() == 11 && digits[0] == '1' && digits[1] >= '3' && digits[1] <= '9';
}

}  // namespace

bool ReadDotted(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out)
{
    std::vector<std::string> parts{first};
    std::size_t p = pos;
    while (text.At(p) == u'.' && NumberText::IsDigit(text.At(p + 1))) {
        ++p;
        parts.push_back(text.DigitsAt(p));
    }
    if (parts.size() < 3)
        return false;
    const bool address = parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](const std::string& part) {
                             return part.size() <= 3 && std::stoi(part) <= 255;
                         });
    // Dates with dots (2008.08.08) are read as dates.
    if (!address && parts.size() == 3 && first.size() == 4)
        return false;
    // An address is digits throughout; a version counts its first part (10.15 → 十点一五).
    out = address ? DigitWords(first, DigitStyle::Plain) : IntegerWords(first);
    for (std::size_t k = 1; k < parts.size(); ++k)
        out += u"点" + DigitWords(parts[k], DigitStyle::Plain);
    pos = p;
    return true;
}

bool ReadTelephone(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out)
{
    std::vector<std::string> groups{first};
    std::size_t p = pos;
    std::size_t total = first.size();
    while ((text.At(p) == u' ' || text.At(p) == u'-') && NumberText::IsDigit(text.At(p + 1))) {
        std::size_t q = p + 1;
        const std::string group = text.DigitsAt(q);
        if (group.size() < 3)
            break;
        groups.push_back(group);
        total += group.size();
        p = q;
    }
    if (groups.size() < 2 || first.size() < 3 || total < 7)
        return false;
    // Years one after another (2019 2020 2021) are no telephone number.
    const auto isYear = [](const std::string& group) {
        return group.size() == 4 && (group[0] == '1' || (group[0] == '2' && group[1] == '0'));
    };
    if (text.At(pos) == u' ' && std::all_of(groups.begin(), groups.end(), isYear)) {
        out.clear();
        for (const std::string& group : groups)
            out += (out.empty() ? u"" : u" ") + DigitWords(group, DigitStyle::Year);
        pos = p;
        return true;
    }
    // The groups stay apart, as a listener takes them in.
    out.clear();
    for (const std::string& group : groups)
        out += (out.empty() ? u"" : u" ") + DigitWords(group, DigitStyle::Code);
    pos = p;
    return true;
}

std::optional<std::size_t> AfterAreaCode(const NumberText& text, std::size_t bracket)
{
    std::size_t p = bracket + 1;
    const std::string area = text.DigitsAt(p);
    if (area.size() < 3 || area.size() > 4 || text.At(p) != u')')
        return std::nullopt;
    ++p;
    if (text.At(p) == u' ')
        ++p;
    return NumberText::IsDigit(text.At(p)) ? std::optional<std::size_t>(p) : std::nullopt;
}

std::u16string ReadBracketedTelephone(const NumberText& text, std::size_t& pos)
{
    std::size_t p = pos + 1;
    const std::string area = text.DigitsAt(p);
    pos = *AfterAreaCode(text, pos);
    const std::string first = text.DigitsAt(pos);
    std::u16string rest;
    if (!ReadTelephone(text, pos, first, rest))
        rest = DigitWords(first, DigitStyle::Code);
    return DigitWords(area, DigitStyle::Code) + u" " + rest;
}

bool ReadCode(const NumberText& text, std::size_t start, std::size_t pos, const std::string& digits, std::u16string& out)
{
    const char16_t next = text.At(pos);
    const std::u16string_view after = text.From(pos);
    // 90后, 00后: a generation.
    if (digits.size() == 2 && next == u'后' && (start == 0 || !NumberText::IsDigit(text.At(start - 1)))) {
        out = DigitWords(digits, DigitStyle::Plain);
        return true;
    }
    // CA1234, G123, A380: after capitals, numbers of flights, trains, models.
    bool code = digits.size() >= 3 && start > 0 && NumberText::IsCapital(text.At(start - 1));
    // After 邮编, 尾号, 电话 …, with 为, 是 or a colon between.
    std::size_t b = start;
    while (b > 0 && (text.At(b - 1) == u' ' || NumberText::IsColon(text.At(b - 1)) || text.At(b - 1) == u'为' ||
                     text.At(b - 1) == u'是'))
        --b;
    const bool counted = NumberText::CountsThings(next) || UnitAt(after).has_value() || next == u'%' ||
                         next == u'.' || CurrencyCodeAt(after).has_value();
    code = code || (!counted && AfterAny(text, b, CodeWords()));
    // Rooms and bus routes: 302房间, 1201室, 101路.
    if (digits.size() >= 3 &&
        (after.starts_with(u"房") || after.starts_with(u"室") || after.starts_with(u"号房") || after.starts_with(u"路")))
        code = true;
    const std::u16string asText(digits.begin(), digits.end());
    if (!counted && std::find(kServiceNumbers.begin(), kServiceNumbers.end(), asText) != kServiceNumbers.end())
        code = code || AfterAny(text, b, kCallingWords) || BeforeAny(after, kCalledWords);
    if (!counted && digits.size() >= 3 && AskedAboutACode(text, start))
        code = true;
    // A number with nothing around it is an amount, up to 12 digits
    // (20003000 → 两千万三千), unless it looks like a code: a mobile number,
    // a leading zero, or 13 digits and more that are no whole number of ten
    // thousands (一万亿 stays an amount); none of them when they count or
    // name a month, a day or an hour (08月08日).
    const bool dateOrTime = u"月日号时点分秒"sv.find(next) != std::u16string_view::npos;
    const bool wholeTenThousands = digits.size() >= 4 && digits.compare(digits.size() - 4, 4, "0000") == 0;
    if (!counted && !dateOrTime &&
        ((digits.size() >= 2 && digits[0] == '0') || IsMobileNumber(digits) ||
         (digits.size() >= 13 && (!wholeTenThousands || digits.size() > 16))))
        code = true;
    if (!code)
        return false;
    out = DigitWords(digits, DigitStyle::Code);
    return true;
}

}  // namespace reading
