#include "app/Startup.h"

#include "shared/FileTypes1.h"
#include "shared/Module1.h"

#include <QApplication>

int RunVemtrix(int argc, char** argv) {
    QApplication application(argc, argv);
    Module1_CreateArrays();
    FileTypes1::Initialize();
    int exitCode = QApplication::exec();
    FileTypes1::Release();
    Module1_Release();
    return exitCode;
}
