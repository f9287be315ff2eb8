// What a screen reader says of each control: the text it shows, or the label
// or frame title a sighted user reads with it.

#include "app/AboutDlg.h"
#include "app/VelmoraDlg.h"
#include "convert/SaveAudioDlg.h"
#include "res/resource.h"
#include "ui/DialogDriver.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>

using namespace testsupport;

namespace {

// A control id from the resources and the exact name, in UTF-8, that Qt must report for it.
struct Row {
    int id;
    const char* name;
};

// Asks Qt for the accessible interface of the widget behind each id and compares its Name text;
// `which` only labels the failures. A wrong name lets the remaining rows run, but a missing
// interface ends this helper at once, so the rows after it go unchecked.
void ExpectNames(const CWnd& dialog, const std::vector<Row>& rows, const char* which)
{
    for (const Row& row : rows) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(ControlWidget(dialog, row.id));
        ASSERT_TRUE(accessible) << which << " " << row.id;
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), row.name) << which << " " << row.id;
    }
}

}  // namespace

TEST(AccessibilityTest, EveryControlHasTheNameASightedUserReads)
{
    CVelmoraDlg main;
    RunModal(main, [&] {
        ExpectNames(main,
                    {{IDC_TEXT, "文本"},
                     {IDC_PREVIEW_COUNT, "试听字数"},
                     {IDC_PREVIEW, "试听"},
                     {IDC_OPEN_TXT, "打开txt文件"},
                     {IDC_SAVE_WAV, "保存wav文件"},
                     {IDC_CLEAR, "清空编辑框"},
                     {IDC_VOLUME, "音量调节"},
                     {IDC_RATE, "语速调节"},
                     {IDC_MORE, "了解更多"},
                     {IDC_VOICE, "语音选择"},
                     {IDC_FORMAT, "输出格式"}},
                    "main");
        // The slider's range is expected in the description, so that its name stays the same words
        // as its frame title.
        QAccessibleInterface* volume = QAccessible::queryAccessibleInterface(ControlWidget(main, IDC_VOLUME));
        EXPECT_EQ(volume->text(QAccessible::Description).toStdString(), "0 到 100");

        // Run inside the main dialog's script, so the main dialog is still open beneath it.
        // Neither script closes its dialog: RunModal cancels the save dialog first, then the main
        // one.
        CSaveAudioDlg save;
        RunModal(save, [&] {
            ExpectNames(save,
                        {{IDC_SPLIT_COUNT, "分割字数"},
                         {IDC_NO_SPLIT, "暂不分割"},
                         {IDOK, "保存"},
                         {IDC_MINIMIZE, "最小化"},
                         {IDCANCEL, "取消"},
                         {IDC_STATUS, "输出状态"},
                         {IDC_FILE_TYPE, "文件类型"},
                         {IDC_BY_CHAPTER, "按章节分割"}},
                        "save");
        });
    });
    CAboutDlg about;
    RunModal(about, [&] { ExpectNames(about, {{IDOK, "确定"}}, "about"); });
}
