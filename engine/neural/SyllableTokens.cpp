#include "engine/neural/SyllableTokens.h"

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <utility>

namespace engine::neural {

namespace {

using Spellings = std::vector<std::string>;

// The ways a final may be written: as in the syllable, with ü as v or as ü.
Spellings WithU(const std::string& final)
{
    Spellings out{final};
    if (final.find('v') != std::string::npos) {
        std::string umlaut;
        for (char c : final)
            umlaut += c == 'v' ? std::string("\xc3\xbc") : std::string(1, c);
        out.push_back(umlaut);
    }
    return out;
}

// How the pinyin spelling of a syllable without initial maps to its final in
// the tables that split syllables (yi → i, wu → u, yu → v).
const std::pair<const char*, const char*> kZeroInitial[] = {
    {"yi", "i"},     {"ya", "ia"},     {"yan", "ian"},   {"yang", "iang"}, {"yao", "iao"}, {"ye", "ie"},
    {"yin", "in"},   {"ying", "ing"},  {"yo", "io"},     {"yong", "iong"}, {"you", "iou"}, {"yu", "v"},
    {"yuan", "van"}, {"yue", "ve"},    {"yun", "vn"},    {"wu", "u"},      {"wa", "ua"},   {"wo", "uo"},
    {"wai", "uai"},  {"wei", "uei"},   {"wan", "uan"},   {"wen", "uen"},   {"wang", "uang"}, {"weng", "ueng"},
};

// Finals that pinyin shortens after an initial, and their full forms.
const std::pair<const char*, const char*> kShortened[] = {{"iu", "iou"}, {"ui", "uei"}, {"un", "uen"}};

// The candidate (initial, final) pairs of a toneless syllable, most literal first.
std::vector<std::pair<std::string, std::string>> Splits(const std::string& base)
{
    static constexpr std::array<const char*, 23> kInitials = {"zh", "ch", "sh", "b", "p", "m", "f", "d",
                                                              "t",  "n",  "l",  "g", "k", "h", "j", "q",
                                                              "x",  "r",  "z",  "c", "s", "y", "w"};
    std::vector<std::pair<std::string, std::string>> out;
    auto add = [&](const std::string& initial, const std::string& final) {
        for (const std::string& spelled : WithU(final))
            out.emplace_back(initial, spelled);
    };
    std::string initial;
    for (const char* i : kInitials)
        if (base.size() > std::string_view(i).size() && base.starts_with(i)) {
            initial = i;
            break;
        }
    const std::string final = base.substr(initial.size());
    if (initial.empty()) {
        add("", base == "r" ? "er" : base);  // the erhua r is said as er
        return out;
    }
    add(initial, final);
    if (initial == "y" || initial == "w") {
        for (const auto& [spelled, standard] : kZeroInitial)
            if (base == spelled) {
                add("", standard);
                if (std::string_view(standard) == "iou")
                    add("", "iu");
                if (std::string_view(standard) == "uei")
                    add("", "ui");
                if (std::string_view(standard) == "uen")
                    add("", "un");
            }
        return out;
    }
    // After j, q and x a written u is ü.
    if ((initial == "j" || initial == "q" || initial == "x") && final.starts_with('u'))
        add(initial, "v" + final.substr(1));
    for (const auto& [shortened, full] : kShortened)
        if (final == shortened)
            add(initial, full);
    return out;
}

std::vector<std::string> VitsTokens(const std::unordered_set<std::string>& tokens, const std::string& base,
                                    char tone)
{
    for (const auto& [initial, final] : Splits(base)) {
        if (!initial.empty() && !tokens.count(initial))
            continue;
        const std::string toned = final + tone;
        if (!tokens.count(toned))
            continue;
        std::vector<std::string> out;
        if (!initial.empty())
            out.push_back(initial);
        else if (tokens.count("^"))
            out.push_back("^");  // some tables write the empty initial as a token of its own
        out.push_back(toned);
        // The word boundary after each syllable, as the lexicon the voice
        // was trained with writes its single characters.
        if (tokens.count("#0"))
            out.push_back("#0");
        return out;
    }
    return {};
}

std::vector<std::string> MatchaTokens(const std::unordered_set<std::string>& tokens, const std::string& base,
                                      char tone)
{
    Spellings bases = WithU(base);
    if (base == "r")
        bases.push_back("er");
    for (const std::string& spelled : bases) {
        // pypinyin's TONE3 writes the neutral tone without a digit.
        const std::string candidates[] = {tone == '5' ? spelled : spelled + tone, spelled + tone};
        for (const std::string& candidate : candidates)
            if (tokens.count(candidate))
                return {candidate};
    }
    return {};
}

}  // namespace

std::unordered_set<std::string> ReadTokenSymbols(std::string_view tokensText)
{
    std::unordered_set<std::string> out;
    std::istringstream lines{std::string(tokensText)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string first, second;
        fields >> first >> second;
        if (first.empty())
            continue;
        out.insert(second.empty() ? std::string(" ") : first);
    }
    return out;
}

SyllableTable MapSyllables(NeuralFamily family, const std::unordered_set<std::string>& tokens,
                           const std::vector<std::string>& syllables)
{
    SyllableTable table;
    for (const std::string& syllable : syllables) {
        if (syllable.size() < 2 || syllable.back() < '1' || syllable.back() > '5')
            continue;
        const std::string base = syllable.substr(0, syllable.size() - 1);
        std::vector<std::string> spelled;
        switch (family) {
        case NeuralFamily::Vits: spelled = VitsTokens(tokens, base, syllable.back()); break;
        case NeuralFamily::Matcha: spelled = MatchaTokens(tokens, base, syllable.back()); break;
        case NeuralFamily::Kokoro: break;
        }
        if (!spelled.empty())
            table.emplace(syllable, std::move(spelled));
    }
    return table;
}

std::vector<std::string> FrontEndSyllables(const reading::Dictionary& dictionary)
{
    std::set<std::string> all;
    for (std::size_t id = 0; id < dictionary.SyllableCount(); ++id) {
        const std::string_view syllable = dictionary.Syllable(static_cast<reading::SyllableId>(id));
        if (syllable.size() < 2 || syllable.back() < '1' || syllable.back() > '5')
            continue;
        for (char tone = '1'; tone <= '5'; ++tone)
            all.insert(std::string(syllable.substr(0, syllable.size() - 1)) + tone);
    }
    return {all.begin(), all.end()};
}

std::vector<std::string> UnmappedSyllables(const SyllableTable& table, const std::vector<std::string>& syllables)
{
    std::vector<std::string> out;
    for (const std::string& syllable : syllables)
        if (!table.count(syllable))
            out.push_back(syllable);
    return out;
}

}  // namespace engine::neural
