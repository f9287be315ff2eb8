#include "platform/afx/Platform.h"

#include "platform/afx/WinApp.h"
#include "platform/afx/detail/AccessibleComboBox.h"
#include "platform/afx/detail/Fonts.h"
#include "platform/afx/detail/QtText.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTranslator>

namespace afx {

struct Platform::State {
    State(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
    QTranslator qtTranslations;
    // Where the toolkit's own settings go while the program runs; removed
    // with it. See Platform::Platform.
    QTemporaryDir toolkitSettings;
};

Platform::Platform(int& argc, char** argv)
{
    // The interface is Chinese whatever the system's language, so the toolkit's
    // own texts (standard buttons, file dialogs) are too.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    m_state = std::make_unique<State>(argc, argv);
    // The program keeps nothing between runs, but Qt's file dialog saves its
    // history and layout in the user's settings ("QtProject.conf"). Pointing
    // the user settings at a folder of this run keeps the home folder as the
    // program found it.
    if (m_state->toolkitSettings.isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_state->toolkitSettings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_state->toolkitSettings.path());
    }
    if (m_state->qtTranslations.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_state->qtTranslations);

    // One style everywhere, so that controls fit the sizes the templates give them.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QFont font = QApplication::font();
    font.setFamilies(afx::detail::ChineseFontFamilies());
    QApplication::setFont(font);

    detail::InstallAccessibleComboBoxes();

    AfxSetAppName(AfxGetApp());
    QApplication::setApplicationName(afx::detail::ToQString(AfxGetAppName()));
}

Platform::~Platform()
{
    // A worker that has finished its work may still be returning.
    AfxJoinWorkerThreads();
}

}  // namespace afx

int AfxWinMain(int argc, char** argv)
{
    afx::Platform platform(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
