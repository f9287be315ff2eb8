// The user's dictionaries of readings for the preview and the saves: the one
// for every book and the one beside the opened text file, read again when
// they change, with one message box for the lines that cannot be used.

#include "app/VelmoraDlg.h"
#include "platform/afxcore/File.h"
#include "platform/base/PathText.h"
#include "platform/com/WinError.h"
#include "platform/sapi/Voice.h"
#include "reading/SharedDictionary.h"
#include "reading/userdict/UserDictionaryFiles.h"

namespace {

// Bad lines listed in the message box; the rest are counted.
constexpr std::size_t kLinesShown = 10;

// Gives the sentence that ReportText puts after a line's number. Kinds with details work them into
// the text; a kind the switch does not list yields an empty string.
CString ProblemText(const reading::UserDictionaryProblem& problem)
{
    using Kind = reading::UserDictionaryProblem::Kind;
    CString text;
    switch (problem.kind) {
    case Kind::InvalidUtf8: return CString(u"不是 UTF-8 编码的文字，请把文件另存为 UTF-8。");
    case Kind::LineTooLong:
        text.Format(u"这一行太长（超过 %u 字节）。", static_cast<unsigned long>(reading::kLongestUserDictionaryLine));
        return text;
    case Kind::NoWord: return CString(u"“=”前面没有词语。");
    case Kind::NoReading: return CString(u"词语后面没有读音。请写拼音（乐毅 yue4 yi4），或写“= 要读的文字”。");
    case Kind::NotChinese:
        return CString(u"拼音只能给汉字组成的词语。其他词语请写“词语 = 要读的文字”。");
    case Kind::SyllableCount:
        // For 乐毅 written with three syllables this says 3 syllables against 2 characters.
        text.Format(u"有 %u 个音节，但词语有 %u 个字：每个字要有一个音节。",
                    static_cast<unsigned long>(problem.syllables), static_cast<unsigned long>(problem.characters));
        return text;
    case Kind::NotMandarin:
        text.Format(u"“%s”不是普通话的音节。", CString::FromUtf8(problem.syllable).GetString());
        return text;
    case Kind::ToneOutOfRange:
        text.Format(u"“%s”的声调不对：声调写 1 到 5（5 是轻声）。", CString::FromUtf8(problem.syllable).GetString());
        return text;
    }
    return text;
}

// An error of the whole file returns at once with its own message; the list of bad lines is built
// only for a file that could be read.
CString ReportText(const reading::UserDictionaryFileReport& report)
{
    using Kind = reading::UserDictionaryFileError::Kind;
    const CString path = CString::FromUtf8(PathForDisplay(report.path));
    CString text;
    switch (report.error.kind) {
    // The file itself was read, so what is left to tell is its bad lines, below the switch.
    case Kind::None: break;
    case Kind::NotFound:
    case Kind::Unreadable: {
        // The errno value is turned into a Win32 code, then into a CFileException cause, whose
        // message text takes the path.
        const LONG error = Win32ErrorFromErrno(report.error.systemError);
        CString cause;
        CFileException(CFileException::OsErrorToException(error), error, path).GetErrorMessage(cause);
        text.Format(u"无法读取读音词典 %s：\n%s", path.GetString(), cause.GetString());
        return text;
    }
    case Kind::NotAFile:
        text.Format(u"读音词典 %s 不是普通文件，没有使用。", path.GetString());
        return text;
    case Kind::TooLarge:
        text.Format(u"读音词典 %s 太大（超过 %u MB），没有使用。", path.GetString(),
                    static_cast<unsigned long>(reading::kLargestUserDictionary / (1024 * 1024)));
        return text;
    }
    text.Format(u"读音词典 %s 中有 %u 行无法使用，已跳过；其余词条照常使用：", path.GetString(),
                static_cast<unsigned long>(report.problems.size()));
    // The heading gives the full count, but at most kLinesShown lines are listed. With 13 bad
    // lines, 10 are listed and the closing line says 3 more.
    for (std::size_t i = 0; i < report.problems.size() && i < kLinesShown; ++i) {
        CString line;
        line.Format(u"\n第 %u 行：", static_cast<unsigned long>(report.problems[i].line));
        text += line + ProblemText(report.problems[i]);
    }
    if (report.problems.size() > kLinesShown) {
        CString more;
        more.Format(u"\n……还有 %u 行。", static_cast<unsigned long>(report.problems.size() - kLinesShown));
        text += more;
    }
    return text;
}

}  // namespace

// Called before speaking, so that edits to the dictionary files take effect without a restart. The
// dictionary is both set on the current engine voice and returned to the caller.
std::shared_ptr<const reading::UserDictionary> CVelmoraDlg::UseUserDictionaries()
{
    // Made on first use and then kept, since Refresh must remember what it read before to notice a
    // change.
    if (!m_userDictionaryFiles)
        m_userDictionaryFiles = std::make_unique<reading::UserDictionaryFiles>(reading::SharedDictionary().dictionary);
    const reading::UserDictionaryFiles::Refreshed refreshed =
        m_userDictionaryFiles->Refresh(reading::UserDictionaryFilesFor(m_textFilePath));
    // Reports of all files share one box, with a blank line between them. The box is modal, so the
    // voice receives the dictionary after the user closes it.
    if (!refreshed.reports.empty()) {
        CString message;
        for (const reading::UserDictionaryFileReport& report : refreshed.reports)
            message += (message.IsEmpty() ? CString() : CString(u"\n\n")) + ReportText(report);
        AfxMessageBox(message, MB_ICONWARNING);
    }
    // Without an engine voice behind m_cpVoice this step is skipped, and the dictionary is still
    // returned.
    if (const std::shared_ptr<engine::Voice> voice = sapi::EngineVoiceOf(m_cpVoice))
        voice->SetUserDictionary(refreshed.dictionary);
    return refreshed.dictionary;
}
