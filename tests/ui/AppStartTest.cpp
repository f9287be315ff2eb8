#include "app/VelmoraApp.h"
#include "support/Corpus.h"
#include "ui/DialogDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdlib>

using namespace testsupport;

namespace {

// What the program keeps in a home folder. The sound server's client library
// keeps its own authentication cookie under pulse/ (eSpeak NG looks for an
// audio device when it starts); that is the library's, not the program's.
std::vector<std::string> Listing(const std::filesystem::path& root)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().lexically_relative(root).string().rfind("pulse", 0) != 0)
            names.push_back(entry.path().string());
    return names;
}

}  // namespace

TEST(AppStartTest, RunsTheMainDialogAndEndsWithNothingWritten)
{
    TempDir home;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(variable, home.path().c_str(), 1);
    const auto before = Listing(home.path());

    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        CWnd* main = AfxGetMainWnd();
        ASSERT_NE(main, nullptr);
        dialogShown = DialogWidget(*main) && DialogWidget(*main)->isVisible();
        EXPECT_EQ(CoInitializeDepth(), 1);
        QTest::keyClick(DialogWidget(*main), Qt::Key_Escape);
    });
    EXPECT_FALSE(theApp.InitInstance());

    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(CoInitializeDepth(), 0);
    EXPECT_EQ(std::u16string(theApp.m_pszRegistryKey), u"Velmora@472913058");
    EXPECT_EQ(theApp.m_dwRestartManagerSupportFlags, AFX_RESTART_MANAGER_SUPPORT_RESTART);
    EXPECT_EQ(AfxGetAppName().Str(), u"Tembrix");
    EXPECT_EQ(Listing(home.path()), before);
}
