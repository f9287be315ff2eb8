#include "engine/neural/SyllableTokens.h"

#include "platform/base/Utf.h"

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

// The candidate (initial, final) pairs of a toneless syllable, the first the
// voice has tokens for being taken: the split of the tables that aishell3's
// voices were trained with first (icefall's egs/aishell3/TTS/local/
// pinyin_dict.py: zhi → zh iii, zi → z ii, ju → j v, liu → l iou, yin → ^ in),
// then the spelling as written; y and w as initials for a voice that has them.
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
    if (base == "ng") {
        add("", "en");  // pinyin_dict.py says the interjection ng as en
        return out;
    }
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
    if (initial == "y" || initial == "w") {
        add(initial, final);  // taken only by a voice with a y or w token
        for (const auto& [spelled, standard] : kZeroInitial)
            if (base == spelled) {
                add("", standard);
                if (std::string_view(standard) == "io")
                    add("", "iou");  // pinyin_dict.py says yo as you
                if (std::string_view(standard) == "iou")
                    add("", "iu");
                if (std::string_view(standard) == "uei")
                    add("", "ui");
                if (std::string_view(standard) == "uen")
                    add("", "un");
            }
        return out;
    }
    // The i of zhi, chi, shi, ri and of zi, ci, si is no i.
    if (final == "i" && (initial == "zh" || initial == "ch" || initial == "sh" || initial == "r"))
        add(initial, "iii");
    if (final == "i" && (initial == "z" || initial == "c" || initial == "s"))
        add(initial, "ii");
    // After j, q and x a written u is ü.
    if ((initial == "j" || initial == "q" || initial == "x") && final.starts_with('u'))
        add(initial, "v" + final.substr(1));
    for (const auto& [shortened, full] : kShortened)
        if (final == shortened)
            add(initial, full);
    add(initial, final);
    return out;
}

std::vector<std::string> VitsTokens(const std::unordered_set<std::string>& tokens, const std::string& base,
                                    char tone)
{
    // An erhua syllable is said by the voice's r-coloured final where it has
    // one (n ar4): the final of its syllable with r.
    const bool erhua = base.size() >= 3 && base.back() == 'r' && base != "er";
    for (const auto& [initial, final] : Splits(erhua ? base.substr(0, base.size() - 1) : base)) {
        if (!initial.empty() && !tokens.count(initial))
            continue;
        const std::string toned = final + (erhua ? "r" : "") + tone;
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

// The syllable without its erhua ("nar4" → "na4"), or empty for a syllable
// that is none ("er2", "zhang3").
std::string WithoutErhua(const std::string& syllable)
{
    if (syllable.size() < 4 || syllable[syllable.size() - 2] != 'r' || syllable.substr(0, syllable.size() - 2) == "e")
        return {};
    return syllable.substr(0, syllable.size() - 2) + syllable.back();
}

// The erhua syllables (nar4) that the voice has no tokens of their own for,
// said as the syllable and then the suffix er with the neutral tone, as the
// voices trained on transcripts that write 儿 as a syllable learnt them; no
// word boundary comes between the two.
// `spell` gives the tokens of a syllable, or none.
template <class Spell>
void AddErhuaAsTwo(SyllableTable& table, const std::vector<std::string>& syllables, Spell spell)
{
    const std::vector<std::string> er = spell("er5");
    if (er.empty())
        return;
    for (const std::string& syllable : syllables) {
        const std::string base = WithoutErhua(syllable);
        if (base.empty() || table.count(syllable))
            continue;
        std::vector<std::string> tokens = spell(base);
        if (tokens.empty())
            continue;
        if (tokens.back() == "#0")
            tokens.pop_back();
        tokens.insert(tokens.end(), er.begin(), er.end());
        table.emplace(syllable, std::move(tokens));
    }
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

SyllableTable MapSyllables(VoiceFamily family, const std::unordered_set<std::string>& tokens,
                           const std::vector<std::string>& syllables)
{
    auto spell = [&](const std::string& syllable) -> std::vector<std::string> {
        if (syllable.size() < 2 || syllable.back() < '1' || syllable.back() > '5')
            return {};
        const std::string base = syllable.substr(0, syllable.size() - 1);
        switch (family) {
        case VoiceFamily::Vits: return VitsTokens(tokens, base, syllable.back());
        case VoiceFamily::Matcha: return MatchaTokens(tokens, base, syllable.back());
        case VoiceFamily::Kokoro: break;
        }
        return {};
    };
    SyllableTable table;
    for (const std::string& syllable : syllables)
        if (std::vector<std::string> spelled = spell(syllable); !spelled.empty())
            table.emplace(syllable, std::move(spelled));
    AddErhuaAsTwo(table, syllables, spell);
    return table;
}

namespace {

// The most common of the counted spellings; of equals, the first in order.
template <class Key>
const Key* MostCommon(const std::map<Key, int>& counts)
{
    const Key* best = nullptr;
    int most = 0;
    for (const auto& [key, count] : counts)
        if (count > most) {
            best = &key;
            most = count;
        }
    return best;
}

}  // namespace

SyllableTable LearnSyllables(std::string_view lexicon, const reading::Dictionary& dictionary,
                             const std::unordered_set<std::string>& tokens,
                             const std::vector<std::string>& syllables)
{
    // The spellings of each syllable that characters with one reading give.
    std::map<std::string, std::map<std::vector<std::string>, int>> seen;
    for (std::size_t start = 0; start < lexicon.size();) {
        std::size_t end = lexicon.find('\n', start);
        if (end == std::string_view::npos)
            end = lexicon.size();
        std::istringstream line{std::string(lexicon.substr(start, end - start))};
        start = end + 1;
        std::string word;
        line >> word;
        std::size_t length = 0;
        const char32_t c = word.empty() ? 0 : DecodeUtf8At(word, 0, length);
        reading::CharReadings readings;
        if (length != word.size() || c < 0x4E00 || c > 0x9FFF || !dictionary.FindChar(c, readings) ||
            readings.alone == reading::kNoSyllable)
            continue;
        std::vector<std::string> spelled;
        bool known = true;
        for (std::string token; line >> token;) {
            known = known && tokens.count(token);
            spelled.push_back(token);
        }
        // The lexicon gives a character its usual reading, as ours does
        // when it reads the character alone; a character with one reading
        // only counts more, as nothing else can be meant.
        if (known && spelled.size() >= 2)
            seen[std::string(dictionary.Syllable(readings.alone))][spelled] += readings.all.size() == 1 ? 3 : 1;
    }
    // The token of each tone, and the spelling of each syllable without it.
    std::map<char, std::map<std::string, int>> toneTokens;
    std::map<std::string, std::vector<std::string>> shown;
    for (const auto& [syllable, spellings] : seen) {
        shown[syllable] = *MostCommon(spellings);
        toneTokens[syllable.back()][shown[syllable].back()]++;
    }
    std::map<char, std::string> toneToken;
    for (const auto& [tone, counts] : toneTokens)
        toneToken[tone] = *MostCommon(counts);
    std::map<std::string, std::map<std::vector<std::string>, int>> bodies;
    for (const auto& [syllable, spelled] : shown)
        if (spelled.back() == toneToken[syllable.back()])
            ++bodies[syllable.substr(0, syllable.size() - 1)][{spelled.begin(), spelled.end() - 1}];

    SyllableTable table;
    for (const std::string& syllable : syllables) {
        if (const auto found = shown.find(syllable); found != shown.end()) {
            table.emplace(syllable, found->second);
            continue;
        }
        const char tone = syllable.back();
        std::string base = syllable.substr(0, syllable.size() - 1);
        if (base == "r" && !bodies.count(base))
            base = "er";  // the erhua r is said as er
        const auto body = bodies.find(base);
        const auto toned = toneToken.find(tone);
        if (body == bodies.end() || toned == toneToken.end())
            continue;
        std::vector<std::string> spelled = *MostCommon(body->second);
        spelled.push_back(toned->second);
        table.emplace(syllable, std::move(spelled));
    }
    AddErhuaAsTwo(table, syllables, [&](const std::string& syllable) {
        const auto found = table.find(syllable);
        return found == table.end() ? std::vector<std::string>() : found->second;
    });
    return table;
}

std::vector<std::string> FrontEndSyllables(const reading::Dictionary& dictionary)
{
    std::set<std::string> all;
    for (std::size_t id = 0; id < dictionary.SyllableCount(); ++id) {
        const std::string_view syllable = dictionary.Syllable(static_cast<reading::SyllableId>(id));
        if (syllable.size() < 2 || syllable.back() < '1' || syllable.back() > '5')
            continue;
        const std::string base(syllable.substr(0, syllable.size() - 1));
        for (char tone = '1'; tone <= '5'; ++tone) {
            all.insert(base + tone);
            // Each with its erhua (nar4), which the front end writes for 那儿.
            if (base != "er" && base != "r" && !base.ends_with('r'))
                all.insert(base + "r" + tone);
        }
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
