#include "app/VelmoraApp.h"
#include "support/Corpus.h"
#include "support/SoundServer.h"
#include "ui/DialogDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <memory>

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
    std::vector<std::unique_ptr<ScopedEnvironment>> homes;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        homes.push_back(std::make_unique<ScopedEnvironment>(variable, home.path().string()));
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
    EXPECT_EQ(AfxGetAppName().Str(), u"Tembrix");
    // The windows carry the id of the desktop entry, for its icon and name in docks.
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "io.tembrix.Tembrix");
    // The registry key and restart registration of start-up keep nothing:
    // the home folders are as they were.
    EXPECT_EQ(Listing(home.path()), before);
}
