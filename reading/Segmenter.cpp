#include "reading/Segmenter.h"

namespace reading {

namespace {

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

}  // namespace

void Segment(const Dictionary& dictionary, std::u16string_view text, std::size_t begin, std::size_t end,
             std::vector<Token>& tokens)
{
    const std::size_t n = end - begin;
    if (n == 0)
        return;
    // best[i]: the cost of the cheapest path from unit begin + i to the end,
    // and the length and word of its first step. Filled from the end back.
    struct Step {
        std::uint64_t cost;
        std::uint32_t length;
        std::uint32_t word;
    };
    thread_local std::vector<Step> best;
    best.assign(n + 1, Step{0, 0, kNotAWord});
    const std::uint64_t lonelyCost = dictionary.MaxCost() + 500u;
    const std::u16string_view run = text.substr(0, end);
    for (std::size_t i = n; i-- > 0;) {
        const std::size_t pos = begin + i;
        const std::uint32_t charLength = (IsHighSurrogate(text[pos]) && i + 1 < n) ? 2 : 1;
        Step step{lonelyCost + best[i + charLength].cost, charLength, kNotAWord};
        dictionary.ForEachWordAt(run, pos, [&](std::size_t length, std::uint32_t word) {
            if (i + length > n)
                return;
            const std::uint64_t cost = dictionary.Cost(word) + best[i + length].cost;
            // On a tie the longer word wins: words met later are longer.
            if (cost <= step.cost)
                step = {cost, static_cast<std::uint32_t>(length), word};
        });
        best[i] = step;
    }
    for (std::size_t i = 0; i < n; i += best[i].length)
        tokens.push_back({static_cast<std::uint32_t>(begin + i), best[i].length, best[i].word});
}

}  // namespace reading
