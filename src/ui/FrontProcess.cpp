/*
 * Raises and activates the main window when one exists and is a QWidget.
 */
#include "ui/FrontProcess.h"

#include "shared/MainWindow.h"

#include <QWidget>

void BringSelfToFront() {
    if (!HasMainWindow()) return;
    auto* window = dynamic_cast<QWidget*>(&MainWindow());
    if (window == nullptr) return;
    window->raise();
    window->activateWindow();
}
