// Every test program runs with one offscreen QApplication, as the program's
// code expects an application object and an event loop to exist.
#include "shared/FileTypes1.h"
#include "shared/Module1.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Tests that use Qt's own dialogs drive its widget dialogs; a native
    // dialog of a platform theme could not be driven, nor may it appear at all
    // on a headless display.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication application(argc, argv);
    Module1_CreateArrays();
    FileTypes1::Initialize();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    FileTypes1::Release();
    Module1_Release();
    return result;
}
