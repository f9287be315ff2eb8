// What a text's head says of its book: the title and author lines among its
// first 30 lines, and nothing taken from prose.

#include "platform/base/BookNames.h"
#include "platform/base/Utf.h"

#include <gtest/gtest.h>

TEST(BookNamesTest, TitleAndAuthorLinesOfTheHead)
{
    const std::u16string late = std::u16string(30, u'\n') + u"书名：太晚";
    const struct {
        const char16_t* head;
        const char16_t* title;
        const char16_t* author;
    } cases[] = {
        {u"书名：三国演义\n作者：罗贯中\n\n第一回", u"三国演义", u"罗贯中"},
        {u"《西游记》\r\n  作者 : 吴承恩 \r\n正文", u"西游记", u"吴承恩"},   // CR LF, spaces, an ASCII colon
        {u"書名:紅樓夢\n著者：曹雪芹", u"紅樓夢", u"曹雪芹"},
        {u"作者：佚名\n书名：水浒传", u"水浒传", u"佚名"},
        {u"《三国》《演义》\n作者：", u"", u""},                          // two names, and an author line with none
        {u"他说作者：这本书写得真好。\n书名是三国", u"", u""},           // prose
        {u"作者：这本书的作者到底是谁我们谁也不知道他在哪一年写了这本很长很长的书呢谁知道", u"", u""},
        {u"作者：张三。后来他又写了别的书", u"", u""},
        {u"第一回\n话说天下大势，分久必合。\n《三国演义》是一本书。", u"", u""},
        {late.c_str(), u"", u""},                                        // past the 30th line
        {u"", u"", u""},
    };
    for (const auto& c : cases) {
        const BookNames names = BookNamesInHead(c.head);
        EXPECT_EQ(names.title, std::u16string(c.title)) << Utf16ToUtf8(c.head);
        EXPECT_EQ(names.author, std::u16string(c.author)) << Utf16ToUtf8(c.head);
    }
}

TEST(BookNamesTest, AnOpeningThatHoldsOnlyTheBooksNames)
{
    const struct {
        const char16_t* opening;
        bool onlyNames;
    } cases[] = {
        {u"书名：三国演义\n作者：罗贯中\n\n", true},
        {u"《三国演义》\n", true},
        {u"三国演义\n罗贯中\n", true},  // an EPUB's title page: the book's own names
        {u"书名：三国演义\n前言：这是一本书。\n", false},
        {u"\n \n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoldsOnlyBookNames(c.opening, u"三国演义", u"罗贯中"), c.onlyNames) << Utf16ToUtf8(c.opening);
}
