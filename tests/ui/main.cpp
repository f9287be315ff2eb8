// Runs the dialog tests on real Qt widgets. Without a display they use Qt's
// offscreen platform.

#include "platform/afx/Platform.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    afx::Platform platform(argc, argv);
    return RUN_ALL_TESTS();
}
