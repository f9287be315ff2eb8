/*
 * Holds UTF-16 text in a std::u16string and adds clamped substrings, UTF-8 conversion, formatting
 * and string-table loading. Null text pointers count as empty text. FormatList builds its result
 * in a separate string that Format stores at the end, so a string may be an argument of its own
 * Format call.
 */
#include "platform/afxcore/CString.h"

#include "platform/base/Utf.h"
#include "platform/afxcore/Resources.h"

#include <algorithm>


CString::CString(const WCHAR* text) : m_text(text ? text : u"") {}

CString::CString(const WCHAR* text, int length)
{
    if (text && length > 0)
        m_text.assign(text, static_cast<size_t>(length));
}

CString CString::FromUtf8(std::string_view utf8)
{
    return CString(Utf8ToUtf16Replacing(utf8));
}

std::string CString::ToUtf8() const
{
    return Utf16ToUtf8(m_text);
}

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_text.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    const int length = GetLength();
    first = std::clamp(first, 0, length);
    // Limiting count to length - first, rather than testing first + count, avoids integer overflow
    // for huge counts. On a six-unit string Mid(4, 10) becomes first 4, count 2.
    count = std::clamp(count, 0, length - first);
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::ReverseFind(WCHAR ch) const
{
    const size_t pos = m_text.rfind(ch);
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

CString& CString::operator=(const WCHAR* text)
{
    m_text = text ? text : u"";
    return *this;
}

CString& CString::operator+=(const WCHAR* text)
{
    if (text)
        m_text += text;
    return *this;
}

// Each conversion takes the next argument; widths and precisions are not read. An unknown letter
// also uses up an argument and is copied out with its percent sign. Output ends at a conversion
// with no argument left or at a lone percent sign closing the format.
std::u16string CString::FormatList(const WCHAR* format, std::initializer_list<FormatArg> args)
{
    std::u16string out;
    auto next = args.begin();
    auto appendAscii = [&out](const std::string& s) { out.append(s.begin(), s.end()); };
    for (const WCHAR* p = format; p && *p; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        if (*p == 0 || next == args.end())
            break;
        const FormatArg& arg = *next++;
        switch (*p) {
        case u'd':
            // An unsigned argument is reinterpreted in 32 bits, so 4294967295 prints as -1; signed
            // ones keep all 64 bits.
            appendAscii(std::to_string(arg.kind == FormatArg::Kind::Unsigned ? static_cast<std::int64_t>(static_cast<std::int32_t>(arg.u)) : arg.s));
            break;
        case u'u':
            appendAscii(std::to_string(arg.kind == FormatArg::Kind::Signed ? static_cast<std::uint32_t>(arg.s) : arg.u));
            break;
        case u'x': {
            static const char digits[] = "0123456789abcdef";
            // Signed values are cut to 32 bits, so -1 gives ffffffff.
            std::uint64_t v = arg.kind == FormatArg::Kind::Signed ? static_cast<std::uint32_t>(arg.s) : arg.u;
            std::string hex;
            do { hex.insert(hex.begin(), digits[v & 0xF]); v >>= 4; } while (v);
            appendAscii(hex);
            break;
        }
        case u's':
            if (arg.text)
                out += arg.text;
            break;
        default:
            out += u'%';
            out += *p;
            break;
        }
    }
    return out;
}

BOOL CString::LoadString(UINT id)
{
    const WCHAR* text = AfxFindResourceString(id);
    m_text = text ? text : u"";
    return text != nullptr;
}
