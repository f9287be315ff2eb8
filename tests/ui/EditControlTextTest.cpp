// Positions in a text before it goes into the editor, and where they are in
// the text the editor gives back: every line break comes back as CR LF.

#include "app/VelmoraDlg.h"
#include "platform/afx/EditControlText.h"
#include "platform/base/Utf.h"
#include "ui/DialogDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testsupport;

TEST(EditControlTextTest, PositionsMoveByTheLineBreaksTheEditorAdds)
{
    const struct Row {
        std::u16string given;
        std::vector<std::size_t> positions;  // in any order, one past the end too
        std::vector<std::size_t> expected;
    } rows[] = {
        // Lines ending in LF, a blank line among them.
        {u"第一章\n甲。\n\n第二章\n乙。\n", {0, 4, 8, 12}, {0, 5, 11, 16}},
        // CR LF stays; a lone CR becomes CR LF; between CR and LF is at the CR.
        {u"一\r\n二\r三\n四", {3, 2, 5, 7}, {3, 1, 6, 9}},
        // CR CR LF is one line break; an LF before a CR, two.
        {u"\r\r\n甲\n\r乙", {3, 6, 7}, {2, 7, 8}},
        {u"甲\r\r\r\n乙", {2, 5}, {3, 5}},
        // The line and paragraph separators; a surrogate pair is two units both ways.
        {u"甲\u2028乙\u2029丙\U0001F600丁", {2, 4, 7}, {3, 6, 9}},
        // Past the end: as far past the end of the text given back.
        {u"甲\n", {0, 2, 5}, {0, 3, 6}},
        {u"", {0, 1}, {0, 1}},
    };
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        for (const Row& row : rows) {
            const std::string name = Utf16ToUtf8(row.given);
            EXPECT_EQ(EditControlPositions(row.given, row.positions), row.expected) << name;

            // Each character is where the function says in the text the
            // editor gives back, and the end is its end.
            dlg.m_strText = CString(row.given);
            dlg.UpdateData(FALSE);
            ASSERT_TRUE(dlg.UpdateData(TRUE));
            const std::u16string back = dlg.m_strText.Str();
            std::vector<std::size_t> every(row.given.size() + 1);
            for (std::size_t k = 0; k < every.size(); ++k)
                every[k] = every.size() - 1 - k;  // from the end: any order will do
            const std::vector<std::size_t> mapped = EditControlPositions(row.given, every);
            EXPECT_EQ(mapped.front(), back.size()) << name;
            for (std::size_t k = 1; k < every.size(); ++k) {
                const std::size_t at = every[k];
                // Any unit of a line break is at the start of its CR LF.
                char16_t expected = row.given[at];
                if (std::u16string_view(u"\r\n\u2028\u2029").find(expected) != std::u16string_view::npos)
                    expected = u'\r';
                ASSERT_LT(mapped[k], back.size());
                EXPECT_EQ(back[mapped[k]], expected) << name << " at " << at;
            }
        }
    });
}
