#pragma once
// CString: a UTF-16 string with the operations the program uses. Lengths and
// positions count UTF-16 code units, as every count in the program does.
// This header has no toolkit dependency: the speech and conversion code use it
// away from the user interface.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const WCHAR* text);  // NOLINT: implicit, as the program writes literals where strings go
    CString(const WCHAR* text, int length);
    CString(std::u16string text) : m_text(std::move(text)) {}
    CString(std::u16string_view text) : m_text(text) {}

    // Builds a string from UTF-8 (file names from the system, test data).
    static CString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    WCHAR GetAt(int index) const { return m_text.at(static_cast<size_t>(index)); }

    // The first count units; a negative count gives an empty string and a count
    // past the end gives the whole string.
    CString Left(int count) const;
    // The units from first on (at most count of them); out-of-range arguments
    // are clamped into the string.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // Position of the first occurrence at or after start, or -1.
    int ReverseFind(WCHAR ch) const;

    // Loads a string of the program's string table; FALSE (and an empty string)
    // when there is no such string.
    BOOL LoadString(UINT id);

    // printf-style formatting with %d, %u, %x, %s (a CString or UTF-16 text) and %%.
    struct FormatArg {
        enum class Kind { Signed, Unsigned, Text } kind;
        std::int64_t s = 0;
        std::uint64_t u = 0;
        const WCHAR* text = nullptr;
        FormatArg(int v) : kind(Kind::Signed), s(v) {}
        FormatArg(long v) : kind(Kind::Signed), s(v) {}
        FormatArg(long long v) : kind(Kind::Signed), s(v) {}
        FormatArg(unsigned v) : kind(Kind::Unsigned), u(v) {}
        FormatArg(unsigned long v) : kind(Kind::Unsigned), u(v) {}
        FormatArg(unsigned long long v) : kind(Kind::Unsigned), u(v) {}
        FormatArg(const WCHAR* v) : kind(Kind::Text), text(v) {}
        FormatArg(const CString& v) : kind(Kind::Text), text(v.GetString()) {}
    };
    template <class... Args>
    void Format(const WCHAR* format, const Args&... args)
    {
        m_text = FormatList(format, {FormatArg(args)...});
    }

    const WCHAR* GetString() const { return m_text.c_str(); }
    operator const WCHAR*() const { return m_text.c_str(); }  // NOLINT: as the program passes strings to calls taking text
    const std::u16string& Str() const { return m_text; }

    CString& operator=(const WCHAR* text);
    CString& operator+=(const CString& other) { m_text += other.m_text; return *this; }
    CString& operator+=(const WCHAR* text);
    CString& operator+=(WCHAR ch) { m_text += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, const WCHAR* b) { CString r(a); r += b; return r; }
    friend CString operator+(const WCHAR* a, const CString& b) { CString r(a); r += b; return r; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const WCHAR* b) { return a.m_text == (b ? b : u""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }

private:
    static std::u16string FormatList(const WCHAR* format, std::initializer_list<FormatArg> args);
    std::u16string m_text;
};
