#include "engine/synthesis/EspeakPinyin.h"

#include <array>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr std::string_view kMarks = ",.!?;:";

// The initials of pinyin and eSpeak NG's Mandarin phonemes for them, the
// longer spellings first.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kInitials = {{
    {"zh", "ts."}, {"ch", "ts.h"}, {"sh", "s."}, {"b", "p"},   {"p", "ph"},  {"m", "m"},  {"f", "f"},
    {"d", "t"},    {"t", "th"},    {"n", "n"},   {"l", "l"},   {"g", "k"},   {"k", "kh"}, {"h", "X"},
    {"j", "tS;"},  {"q", "tS;h"},  {"x", "S;"},  {"r", "z."},  {"z", "ts"},  {"c", "tsh"}, {"s", "s"},
}};

// Syllables without an initial, and their finals.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kZeroInitial = {{
    {"yi", "i"},     {"ya", "ia"},    {"yan", "ian"},  {"yang", "iang"}, {"yao", "iao"},  {"ye", "ie"},
    {"yin", "in"},   {"ying", "ing"}, {"yo", "io"},    {"yong", "iong"}, {"you", "iou"},  {"yu", "v"},
    {"yuan", "van"}, {"yue", "ve"},   {"yun", "vn"},   {"wu", "u"},      {"wa", "ua"},    {"wo", "uo"},
    {"wai", "uai"},  {"wei", "uei"},  {"wan", "uan"},  {"wen", "uen"},   {"wang", "uang"}, {"weng", "ueng"},
}};

// Each final as erhua says it: the vowel, then whether the voice's rhotic
// coda r follows (the rhotic schwa @r is r-coloured itself). Codas n and ng
// and the glide i go (an+r, ai+r say ar); i and ü take a schwa (jin+r says
// jier); the apical i of zhi and zi is the schwa.
struct ErhuaFinal {
    std::string_view final;
    std::string_view vowel;
    bool coda;
};
constexpr std::array<ErhuaFinal, 38> kFinals = {{
    {"a", "A", true},     {"ia", "iA", true},   {"ua", "uA", true},   {"ai", "a", true},    {"uai", "ua", true},
    {"an", "a", true},    {"ian", "iA", true},  {"uan", "ua", true},  {"van", "yE", true},  {"ao", "Au", true},
    {"iao", "iAu", true}, {"ou", "ou", true},   {"iou", "iou", true}, {"o", "o", true},     {"uo", "uo", true},
    {"io", "io", true},   {"e", "o-", true},    {"ie", "iE", true},   {"ve", "yE", true},   {"ei", "@r", false},
    {"en", "@r", false},  {"uei", "u@", true},  {"uen", "u@", true},  {"i", "j@r", false},  {"in", "j@r", false},
    {"v", "y@", true},    {"vn", "y@", true},   {"ang", "A", true},   {"iang", "iA", true}, {"uang", "uA", true},
    {"eng", "o-", true},  {"ueng", "o-", true}, {"ing", "j@r", false}, {"ong", "u", true},  {"iong", "io", true},
    {"u", "u", true},     {"-i", "@r", false},  {"ng", "@r", false},
}};

struct Item {
    std::string_view syllable;  // letters and a tone digit, or anything the voice reads as it stands
    std::string_view marks;     // the punctuation after it
};

std::vector<Item> Items(std::string_view text)
{
    std::vector<Item> items;
    while (!text.empty()) {
        const std::size_t space = std::min(text.find(' '), text.size());
        std::string_view item = text.substr(0, space);
        text.remove_prefix(std::min(space + 1, text.size()));
        if (item.empty())
            continue;
        std::size_t end = item.size();
        while (end > 0 && kMarks.find(item[end - 1]) != std::string_view::npos)
            --end;
        items.push_back({item.substr(0, end), item.substr(end)});
    }
    return items;
}

char ToneOf(std::string_view syllable)
{
    return !syllable.empty() && syllable.back() >= '1' && syllable.back() <= '5' ? syllable.back() : 0;
}

// The tone number eSpeak NG gives a syllable of `tone` where it stands: a
// third tone rises before another and is low before other tones, and the
// neutral tone's pitch follows the tone before it.
std::string_view VoiceTone(char tone, char toneBefore, char toneAfter)
{
    switch (tone) {
    case '1': return "55";
    case '2': return "35";
    case '3': return toneAfter == '3' ? "35" : toneAfter ? "21" : "214";
    case '4': return "51";
    default:
        switch (toneBefore) {
        case '1': return "22";
        case '2': return "33";
        case '3': return "44";
        default: return "11";
        }
    }
}

}  // namespace

std::string ErhuaPhonemes(std::string_view syllable, std::string_view tone)
{
    // A toned syllable with r before its tone, other than er itself.
    if (syllable.size() < 3 || !ToneOf(syllable) || syllable[syllable.size() - 2] != 'r')
        return {};
    std::string_view base = syllable.substr(0, syllable.size() - 2);
    if (base.empty() || base == "e")
        return {};
    std::string_view initial, phonemeInitial;
    for (const auto& [spelled, phonemes] : kInitials)
        if (base.size() > spelled.size() && base.starts_with(spelled)) {
            initial = spelled;
            phonemeInitial = phonemes;
            break;
        }
    std::string final(base.substr(initial.size()));
    if (initial.empty()) {
        for (const auto& [spelled, standard] : kZeroInitial)
            if (base == spelled)
                final = standard;
    } else if (final == "i" && (initial == "zh" || initial == "ch" || initial == "sh" || initial == "r" ||
                                initial == "z" || initial == "c" || initial == "s")) {
        final = "-i";  // no i, but the voiced initial itself
    } else if ((initial == "j" || initial == "q" || initial == "x") && final.starts_with('u')) {
        final = "v" + final.substr(1);  // ju is jü
    } else if (final == "iu" || final == "ui" || final == "un") {
        final = final == "iu" ? "iou" : final == "ui" ? "uei" : "uen";
    }
    for (const ErhuaFinal& erhua : kFinals)
        if (erhua.final == final)
            return std::string(phonemeInitial) + "'" + std::string(erhua.vowel) + std::string(tone) +
                   (erhua.coda ? "r" : "");
    return {};
}

std::string EspeakPinyin(std::string_view pinyin)
{
    const std::vector<Item> items = Items(pinyin);
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Item& item = items[k];
        const char tone = ToneOf(item.syllable);
        // The neighbours' tones count within a phrase: not across a mark.
        const char before = k > 0 && items[k - 1].marks.empty() ? ToneOf(items[k - 1].syllable) : 0;
        const char after = k + 1 < items.size() && item.marks.empty() ? ToneOf(items[k + 1].syllable) : 0;
        std::string phonemes = tone ? ErhuaPhonemes(item.syllable, VoiceTone(tone, before, after)) : std::string();
        if (!out.empty())
            out += ' ';
        if (phonemes.empty()) {
            out += item.syllable;
        } else {
            // Neutral syllables carry no stress.
            if (tone == '5')
                phonemes.erase(phonemes.find('\''), 1);
            out += "[[" + phonemes + "]]";
        }
        out += item.marks;
    }
    return out;
}

}  // namespace engine
