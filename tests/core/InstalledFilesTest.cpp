// Where the program finds the files installed with it: beside its own folder
// as installed and in the build tree, where an environment variable points,
// and the data folders of the user and the system.

#include "platform/base/InstalledFiles.h"
#include "support/Environment.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::ScopedEnvironment;

namespace {

// Paths computed by the installed-files functions are compared with ones worked out from the
// running test program, from fixed folder names and from environment variables. The first test
// covers single files and the variable that overrides them, the second the step from a program's
// folder to its prefix, the third the ordered list of data folders. Variables are set through
// scoped objects, which have to be in place before the function under test is called. The first
// test needs Linux's /proc and the dictionary already built under the prefix.
constexpr const char* kVariable = "TEMBRIX_INSTALLED_FILES_TEST";

}  // namespace

TEST(InstalledFilesTest, FilesAreFoundBesideTheProgramOrWhereTheVariablePoints)
{
    // The test program runs from build/bin, as an installed one from bin/.
    const std::filesystem::path prefix = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    const struct Row {
        const char* what;
        InstalledFolder folder;
        const char* name;
        const char* variable;
        std::filesystem::path expected;
        // False means only that existence isn't checked, not that the file must be absent: the
        // loop has no test for that case.
        bool exists;
    } rows[] = {
        {"the reading dictionary, made by the build", InstalledFolder::Data, "reading-dictionary.bin", "",
         prefix / "share/tembrix/reading-dictionary.bin", true},
        {"a program the program starts", InstalledFolder::Programs, "tembrix-speech-worker", "",
         prefix / "libexec/tembrix/tembrix-speech-worker", false},
        {"a folder of data", InstalledFolder::Data, "voices/zh", "", prefix / "share/tembrix/voices/zh", false},
        {"a file the variable names, there or not", InstalledFolder::Data, "reading-dictionary.bin",
         "/nowhere/dictionary.bin", "/nowhere/dictionary.bin", false},
    };
    for (const Row& row : rows) {
        // Declared inside the loop, so one row's value ends before the next row sets its own.
        const ScopedEnvironment variable(kVariable, row.variable);
        const std::string path = InstalledFilePath(row.folder, row.name, kVariable);
        // The comparison is of text, so an equivalent path spelled differently, say with "..",
        // would fail.
        EXPECT_EQ(path, row.expected.lexically_normal().string()) << row.what;
        if (row.exists) {
            EXPECT_TRUE(std::filesystem::is_regular_file(path)) << row.what;
        }
    }
    // Without a variable to ask, the file beside the program.
    const ScopedEnvironment set(kVariable, "/nowhere/dictionary.bin");
    // The variable still points elsewhere here, but the call doesn't name it, so the answer must
    // be the file under the prefix.
    EXPECT_EQ(InstalledFilePath(InstalledFolder::Data, "reading-dictionary.bin"),
              (prefix / "share/tembrix/reading-dictionary.bin").string());
}

TEST(InstalledFilesTest, ThePrefixIsAboveTheProgramsAndTheWorkersFolder)
{
    // A bin folder is one level below its prefix and libexec/tembrix two. A trailing slash is no
    // extra level, and "bin/../bin" counts as one "bin", so /opt/tembrix/bin/../bin gives
    // /opt/tembrix.
    const struct {
        const char* programFolder;
        const char* prefix;
    } rows[] = {
        {"/usr/bin", "/usr"},
        {"/usr/libexec/tembrix", "/usr"},
        {"/usr/libexec/tembrix/", "/usr"},
        {"/home/u/src/tembrix/build/bin/", "/home/u/src/tembrix/build"},
        {"/opt/tembrix/bin/../bin", "/opt/tembrix"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PrefixOfProgramFolder(row.programFolder), row.prefix) << row.programFolder;
}

TEST(InstalledFilesTest, DataFoldersAreTheUsersTheProgramsAndTheSystems)
{
    const std::string program = InstalledFolderPath(InstalledFolder::Data);
    // Listing this parent folder among the system's makes the program's own data folder turn up a
    // second time, which the first row expects to be dropped.
    const std::string programShare = std::filesystem::path(program).parent_path().string();
    const struct Row {
        const char* what;
        const char* dataHome;
        const char* home;
        std::string dataDirs;
        // Order counts as well as content: the user's folder, the program's, then the system's. In
        // the first row five system entries leave two: the relative one goes, and so do the second
        // /opt/share and the program's share, while /usr/share/ loses its slash.
        std::vector<std::string> expected;
    } rows[] = {
        {"every variable set; a relative folder left out, each folder once", "/home/u/data", "/home/u",
         "/opt/share:relative/share:/usr/share/:/opt/share:" + programShare,
         {"/home/u/data/tembrix", program, "/opt/share/tembrix", "/usr/share/tembrix"}},
        {"none set: the defaults", "", "/home/u", "",
         {"/home/u/.local/share/tembrix", program, "/usr/local/share/tembrix", "/usr/share/tembrix"}},
        {"a relative data home counts as unset", "data", "/home/u", "/opt/share",
         {"/home/u/.local/share/tembrix", program, "/opt/share/tembrix"}},
    };
    for (const Row& row : rows) {
        // All three variables have to be set before DataFolders runs, or the result would depend
        // on the environment of whoever runs the tests.
        const ScopedEnvironment dataHome("XDG_DATA_HOME", row.dataHome);
        const ScopedEnvironment home("HOME", row.home);
        const ScopedEnvironment dataDirs("XDG_DATA_DIRS", row.dataDirs);
        EXPECT_EQ(DataFolders(), row.expected) << row.what;
    }
}
