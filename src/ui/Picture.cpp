#include "ui/Picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace ui {

QString ResourcesFolder(const QString& executablePath) {
    QDir contents = QFileInfo(executablePath).absoluteDir();  // the executable's folder
    if (!contents.cdUp()) return {};                           // two levels above the file
    const QString folder = contents.filePath("Resources");
    return QFileInfo(folder).isDir() ? folder : QString();
}

QPixmap LoadSamplerPicture(const QString& executablePath) {
    const QString folder = ResourcesFolder(executablePath);
    if (folder.isEmpty()) return {};
    QPixmap picture;
    picture.load(QDir(folder).filePath(kSamplerPictureFile));
    return picture;
}

}  // namespace ui

namespace {
// A picture cannot exist before the application object, so the cache is
// made on first use.
bool firstUse = false;
std::optional<QPixmap> pic;
}  // namespace

QPixmap q44x_small() {
    if (!firstUse) {
        firstUse = true;
        pic.reset();
    }
    if (pic && !pic->isNull()) return *pic;
    QPixmap loaded = ui::LoadSamplerPicture(QCoreApplication::applicationFilePath());
    if (!loaded.isNull()) pic = loaded;
    return loaded;
}
