/*
 * Finds a unit or a currency at the very start of a text by trying the rows of constant tables in
 * turn, and gives how many UTF-16 units it takes and the words to say. The caller must pass the
 * text from the place where the symbol begins, as blanks are not skipped and what stands before is
 * not seen. The words given are views of string literals, so they outlive the text.
 */
#include "reading/UnitWords.h"

#include <array>

namespace reading {

namespace {

bool IsLatinLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

struct Unit {
    std::u16string_view written;
    std::u16string_view said;
    bool anyCase = false;      // also in capitals (5 KG) where no other unit is written so
    bool temperature = false;
};

// Longest first, so that "km/h" wins over "km" and "mm" over "m". Where two
// words are heard, the table says the one of everyday speech and of the news:
// 公里 (not 千米) for km, 千克 (not 公斤) for kg, 平方公里 (not 平方千米) for km².
constexpr std::array kUnits = {
    Unit{u"km/h", u"公里每小时", true},   Unit{u"kg/m³", u"千克每立方米"}, Unit{u"mol/L", u"摩尔每升"},
    Unit{u"mg/L", u"毫克每升", true},     Unit{u"g/L", u"克每升"},         Unit{u"m/s", u"米每秒"},
    Unit{u"kWh", u"千瓦时", true},        Unit{u"mAh", u"毫安时", true},   Unit{u"kHz", u"千赫兹", true},
    Unit{u"MHz", u"兆赫兹"},              Unit{u"GHz", u"吉赫兹"},         Unit{u"kcal", u"千卡", true},
    Unit{u"km²", u"平方公里"},            Unit{u"km2", u"平方公里"},       Unit{u"cm²", u"平方厘米"},
    Unit{u"mm²", u"平方毫米"},            Unit{u"cm³", u"立方厘米"},       Unit{u"m²", u"平方米"},
    Unit{u"m³", u"立方米"},               Unit{u"°C", u"摄氏度", false, true}, Unit{u"°F", u"华氏度", false, true},
    Unit{u"mph", u"英里每小时", true},    Unit{u"km", u"公里", true},      Unit{u"kg", u"千克", true},
    Unit{u"cm", u"厘米", true},           Unit{u"mm", u"毫米", true},      Unit{u"μm", u"微米"},
    Unit{u"nm", u"纳米"},                 Unit{u"mg", u"毫克", true},      Unit{u"μg", u"微克"},
    Unit{u"ml", u"毫升", true},           Unit{u"kW", u"千瓦", true},      Unit{u"Hz", u"赫兹", true},
    Unit{u"ms", u"毫秒"},                 Unit{u"dB", u"分贝", true},      Unit{u"ft", u"英尺"},
    Unit{u"lb", u"磅"},                   Unit{u"oz", u"盎司"},            Unit{u"min", u"分钟"},
    Unit{u"℃", u"摄氏度", false, true},   Unit{u"℉", u"华氏度", false, true}, Unit{u"㎡", u"平方米"},
    Unit{u"㎥", u"立方米"},               Unit{u"m", u"米"},               Unit{u"g", u"克"},
    Unit{u"L", u"升"},                    Unit{u"l", u"升"},               Unit{u"t", u"吨"},
    Unit{u"V", u"伏"},                    Unit{u"°", u"度"},
};

// Tests a prefix only; what follows it is for UnitAt to judge. Lower changes A to Z alone, so
// signs such as ³ or μ must be the same even with anyCase.
bool Matches(std::u16string_view text, std::u16string_view written, bool anyCase)
{
    if (text.size() < written.size())
        return false;
    for (std::size_t i = 0; i < written.size(); ++i)
        if (text[i] != written[i] && !(anyCase && Lower(text[i]) == Lower(written[i])))
            return false;
    return true;
}

struct Currency {
    std::u16string_view written;
    std::u16string_view said;
};

// No sign here begins another, so their order decides nothing. At the $ of HK$ the plain $ would
// match and give 美元, so a caller has to ask at the H first.
constexpr std::array kCurrencySigns = {
    Currency{u"HK$", u"港元"},  Currency{u"NT$", u"新台币"}, Currency{u"US$", u"美元"}, Currency{u"AU$", u"澳元"},
    Currency{u"CA$", u"加元"},  Currency{u"NZ$", u"新西兰元"}, Currency{u"A$", u"澳元"}, Currency{u"C$", u"加元"},
    Currency{u"S$", u"新加坡元"}, Currency{u"$", u"美元"},    Currency{u"¥", u"元"},    Currency{u"￥", u"元"},
    Currency{u"€", u"欧元"},    Currency{u"£", u"英镑"},     Currency{u"₩", u"韩元"},  Currency{u"₽", u"卢布"},
    Currency{u"₹", u"卢比"},    Currency{u"฿", u"泰铢"},     Currency{u"₫", u"越南盾"},
};

// 人民币 for CNY and RMB: "一百人民币" is how the code is said aloud.
constexpr std::array kCurrencyCodes = {
    Currency{u"CNY", u"人民币"}, Currency{u"RMB", u"人民币"}, Currency{u"USD", u"美元"},   Currency{u"HKD", u"港元"},
    Currency{u"EUR", u"欧元"},   Currency{u"GBP", u"英镑"},   Currency{u"JPY", u"日元"},   Currency{u"TWD", u"新台币"},
    Currency{u"AUD", u"澳元"},   Currency{u"CAD", u"加元"},   Currency{u"KRW", u"韩元"},   Currency{u"RUB", u"卢布"},
    Currency{u"SGD", u"新加坡元"}, Currency{u"CHF", u"瑞士法郎"}, Currency{u"INR", u"卢比"}, Currency{u"THB", u"泰铢"},
};

}  // namespace

// The first row that fits wins, which is why the order of kUnits matters. A row that is refused
// does not end the search: in km/hour, km/h is refused for the o after it, and km, followed by a
// slash, is then taken with length 2.
std::optional<UnitWord> UnitAt(std::u16string_view text)
{
    for (const Unit& unit : kUnits)
        if (Matches(text, unit.written, unit.anyCase)) {
            const std::size_t length = unit.written.size();
            // Applies only to units that end in a letter: ° before N is still taken, and so is km2
            // before a letter.
            if (length < text.size() && IsLatinLetter(text[length]) && IsLatinLetter(unit.written.back()))
                continue;  // the start of a longer word
            // A bare ° neither counts nor is a temperature, so a minus before it is not marked as
            // 零下.
            return UnitWord{length, unit.said, !unit.temperature && unit.written != u"°", unit.temperature};
        }
    return std::nullopt;
}

std::optional<CurrencyWord> CurrencySignAt(std::u16string_view text)
{
    for (const Currency& currency : kCurrencySigns)
        if (text.starts_with(currency.written))
            return CurrencyWord{currency.written.size(), currency.said};
    return std::nullopt;
}

std::optional<CurrencyWord> CurrencyCodeAt(std::u16string_view text)
{
    // The code must be in capitals, and a digit may follow at once: USD100 gives length 3, USDT
    // gives nothing.
    for (const Currency& currency : kCurrencyCodes)
        if (text.starts_with(currency.written) &&
            (text.size() == currency.written.size() || !IsLatinLetter(text[currency.written.size()])))
            return CurrencyWord{currency.written.size(), currency.said};
    return std::nullopt;
}

}  // namespace reading
