#pragma once
// Where the conversion of each input goes, named as the save dialogs name
// their files: a file named from the input's title with the type's extension,
// or a folder of that name holding the numbered files.

#include <string>

namespace cli {

// The name of a path without its folder and its last extension ("书/三国.txt" → "三国").
std::string TitleOf(const std::string& path);

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);

// The last part of a path, without trailing slashes ("out/book/" → "book").
std::string LastNameOf(const std::string& path);

// The output for `input`: `output` itself when it names this input's output,
// `output/<title><extension>` when it is the folder of several, or beside the
// input when there is no `output`. `extension` is empty for a folder.
std::string OutputPathFor(const std::string& input, const std::string& output, bool outputIsFolderOfMany,
                          const std::string& extension);

}  // namespace cli
