#include "platform/base/ChapterHeading.h"

#include "platform/base/BlankText.h"

#include <algorithm>
#include <array>

namespace {

// Longer lines are prose that happens to start like a heading ("第三部分是…").
constexpr std::size_t kLongestHeading = 50;

// Digits, Chinese numerals in their everyday, formal and Traditional forms,
// and 廿 (twenty), 卅 (thirty), 卌 (forty).
bool IsNumeral(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９') ||
           std::u16string_view(u"零〇一二三四五六七八九十百千万亿两兩廿卅卌"
                               u"壹贰貳叁參肆伍陆陸柒捌玖拾佰仟萬億")
                   .find(c) != std::u16string_view::npos;
}

bool IsSeparator(char16_t c)
{
    return IsBlankSpace(c) || std::u16string_view(u":：、.．·-—").find(c) != std::u16string_view::npos;
}

// Punctuation inside a sentence or at its end: a line that holds it right
// after "第一节" is prose ("第一节课就迟到了，老师很生气！"), not a heading.
bool HasSentencePunctuation(std::u16string_view text)
{
    return text.find_first_of(u"，。！？；…,!?;") != std::u16string_view::npos;
}

// What may follow the heading's number or name: nothing, a separator and a
// title, or a title written on without a space that is no sentence.
bool IsHeadingRest(std::u16string_view rest)
{
    return rest.empty() || IsSeparator(rest.front()) || !HasSentencePunctuation(rest);
}

// 第 + number + unit, with anything after it. The units: 回 章 节 卷 集 部 篇
// 话 幕, with the Traditional 節 and 話.
bool IsNumberedHeading(std::u16string_view line)
{
    if (line.size() < 3 || line[0] != u'第')
        return false;
    std::size_t i = 1;
    while (i < line.size() && IsNumeral(line[i]))
        ++i;
    if (i == 1 || i == line.size() || std::u16string_view(u"回章节節卷集部篇话話幕").find(line[i]) == std::u16string_view::npos)
        return false;
    return IsHeadingRest(line.substr(i + 1));
}

// 序, 序章, 番外, … alone, or with a number ("番外一", "番外1") and a title
// after a separator.
bool IsNamedHeading(std::u16string_view line)
{
    static constexpr std::array<std::u16string_view, 15> kNames = {
        u"序章", u"序幕", u"序言", u"前言", u"楔子", u"引子", u"尾声", u"尾聲",
        u"后记", u"後記", u"终章", u"終章", u"番外", u"序", u"跋"};
    return std::any_of(kNames.begin(), kNames.end(), [&](std::u16string_view name) {
        if (!line.starts_with(name))
            return false;
        std::size_t i = name.size();
        while (i < line.size() && IsNumeral(line[i]))
            ++i;
        return i == line.size() || IsSeparator(line[i]);
    });
}

// A heading in brackets ("【第4章】", "[第4章] 风起"): the same heading without
// them, its title after a space. Empty when the line has no such brackets.
std::u16string WithoutBrackets(std::u16string_view line)
{
    static constexpr std::u16string_view kOpening = u"【〔[［〖";
    static constexpr std::u16string_view kClosing = u"】〕]］〗";
    const std::size_t kind = line.empty() ? std::u16string_view::npos : kOpening.find(line.front());
    if (kind == std::u16string_view::npos)
        return {};
    const std::size_t close = line.find(kClosing[kind], 1);
    if (close == std::u16string_view::npos)
        return {};
    std::u16string heading(TrimmedOfBlank(line.substr(1, close - 1)));
    const std::u16string_view title = TrimmedOfBlank(line.substr(close + 1));
    if (!title.empty())
        heading.append(u" ").append(title);
    return heading;
}

}  // namespace

std::optional<std::u16string> ChapterHeading(std::u16string_view line)
{
    line = TrimmedOfBlank(line);
    if (line.empty() || line.size() > kLongestHeading || line.ends_with(u"。"))
        return std::nullopt;
    const std::u16string unbracketed = WithoutBrackets(line);
    const std::u16string_view core = unbracketed.empty() ? line : std::u16string_view(unbracketed);
    if (!IsNumberedHeading(core) && !IsNamedHeading(core))
        return std::nullopt;
    return std::u16string(line);
}
