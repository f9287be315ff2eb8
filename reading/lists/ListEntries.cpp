/*
 * Splits the text of a reading list into entries and fields, and converts single fields to ASCII
 * or to one code point. The fields are views into the list's text, which must outlive them.
 */
#include "reading/lists/ReadingLists.h"

#include "reading/HanText.h"

namespace reading::lists {

std::vector<std::vector<std::u16string_view>> Entries(std::u16string_view list)
{
    std::vector<std::vector<std::u16string_view>> entries;
    while (!list.empty()) {
        // The last line may lack a newline: find then gives npos, which min turns into the line's
        // end.
        const std::size_t end = std::min(list.find(u'\n'), list.size());
        std::u16string_view line = list.substr(0, end);
        list.remove_prefix(std::min(end + 1, list.size()));
        line = line.substr(0, std::min(line.find(u'#'), line.size()));
        std::vector<std::u16string_view> fields;
        while (!line.empty()) {
            const std::size_t tab = std::min(line.find(u'\t'), line.size());
            std::u16string_view field = line.substr(0, tab);
            while (!field.empty() && (field.back() == u' ' || field.back() == u'\r'))
                field.remove_suffix(1);
            while (!field.empty() && field.front() == u' ')
                field.remove_prefix(1);
            // Empty fields are dropped, so two tabs in a row separate like one and later fields
            // move up.
            if (!field.empty())
                fields.push_back(field);
            line.remove_prefix(std::min(tab + 1, line.size()));
        }
        if (!fields.empty())
            entries.push_back(std::move(fields));
    }
    return entries;
}

std::string AsciiField(std::u16string_view field)
{
    std::string out;
    for (const char16_t c : field) {
        const bool letterOrDigit = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!letterOrDigit)
            return {};
        out += static_cast<char>(c);
    }
    return out;
}

char32_t CharacterField(std::u16string_view field)
{
    std::size_t units = 0;
    const char32_t c = field.empty() ? 0 : CodePointAt(field, 0, units);
    // A character outside the BMP takes two units, so the units read are compared with the field's
    // size, not with 1.
    return units == field.size() ? c : 0;
}

}  // namespace reading::lists
