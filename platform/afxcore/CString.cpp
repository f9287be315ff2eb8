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
    // A small decoder for names and test data. A malformed sequence becomes U+FFFD.
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        const int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra <= 0 ? b0 : (b0 & (0x3F >> extra));
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < utf8.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            ok = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kSmallest[extra < 0 ? 0 : extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return CString(std::move(out));
}

std::string CString::ToUtf8() const
{
    std::string out;
    out.reserve(m_text.size() * 3);
    for (size_t i = 0; i < m_text.size(); ++i) {
        char32_t cp = m_text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < m_text.size() && m_text[i + 1] >= 0xDC00 && m_text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (m_text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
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
    count = std::clamp(count, 0, length - first);
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(WCHAR ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    const size_t pos = m_text.find(ch, static_cast<size_t>(start));
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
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
            appendAscii(std::to_string(arg.kind == FormatArg::Kind::Unsigned ? static_cast<std::int64_t>(static_cast<std::int32_t>(arg.u)) : arg.s));
            break;
        case u'u':
            appendAscii(std::to_string(arg.kind == FormatArg::Kind::Signed ? static_cast<std::uint32_t>(arg.s) : arg.u));
            break;
        case u'x': {
            static const char digits[] = "0123456789abcdef";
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
