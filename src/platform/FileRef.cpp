/*
 * Turns the held absolute path into Qt strings for display, Posix form or the folder, and probes
 * or removes the file without throwing.
 */
#include "platform/FileRef.h"

#include <QDir>

namespace platform {

std::shared_ptr<FileRef> FileRef::FromQString(const QString& path) {
    return std::make_shared<FileRef>(std::filesystem::path(path.toStdString()));
}

QString FileRef::Name() const { return QString::fromStdString(path_.filename().string()); }

QString FileRef::NativePath() const {
    return QDir::toNativeSeparators(QString::fromStdString(path_.string()));
}

QString FileRef::PosixPath() const { return QString::fromStdString(path_.generic_string()); }

QString FileRef::ParentPosixPath() const {
    return QString::fromStdString(path_.parent_path().generic_string());
}

bool FileRef::Exists() const {
    // Errors go to ec, so a path that cannot be checked reads as missing.
    std::error_code ec;
    return std::filesystem::exists(path_, ec);
}

void FileRef::Delete() const {
    // A failed removal leaves its error in ec and is not reported.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

}  // namespace platform
