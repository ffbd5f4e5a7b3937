#pragma once

#include <QPixmap>
#include <QString>

// The sampler picture shown on the window's canvas: "q44x_small.jpg" in the
// application's resources folder, cached after the first successful load.
// A null picture when there is none; nothing is reported, and a later call
// tries again.
QPixmap q44x_small();

namespace ui {

// The resources folder of an application whose executable is at
// executablePath: "Resources" in the folder two levels above the executable
// file (the bundle's Contents folder). Empty when that folder does not exist.
QString ResourcesFolder(const QString& executablePath);

// The picture file in the resources folder of that executable, decoded; null
// when the folder or the file is missing or the file cannot be decoded.
QPixmap LoadSamplerPicture(const QString& executablePath);

inline constexpr const char* kSamplerPictureFile = "q44x_small.jpg";

}  // namespace ui
