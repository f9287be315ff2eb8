#pragma once
// Chapter headings: whole lines, trimmed of blank space, that start with 第,
// a number (Arabic or Chinese digits, everyday, formal or Traditional, 廿 and
// 卅 too) and one of 回章节節卷集部篇话話幕, then end, or go on after a
// separator, or go on with a title that holds no sentence ("第一节课就迟到了，
// 老师很生气！" is prose); and lines that are 序, 序章, 序幕, 序言, 前言, 楔子,
// 引子, 尾声, 后记, 终章, 跋 or 番外 (Traditional forms too), with an optional
// number ("番外一", "番外1") and an optional title after a space or a colon.
// Either kind may stand in brackets: 【第4章】, 〔第4章〕, [第4章] 风起. A split
// save cuts its text at them, and the voice pauses around them.

#include <optional>
#include <string>
#include <string_view>

// The heading of a line (without its line break), trimmed, if it is one.
std::optional<std::u16string> ChapterHeading(std::u16string_view line);
