#pragma once

#include <QString>
#include <filesystem>
#include <memory>

namespace platform {

// A reference to a file by path: it need not exist.
class FileRef {
public:
    explicit FileRef(std::filesystem::path path) : path_(std::move(path)) {}
    static std::shared_ptr<FileRef> FromQString(const QString& path);

    const std::filesystem::path& Path() const { return path_; }
    QString Name() const;          // the last path component
    QString NativePath() const;    // full path as shown to the user
    QString PosixPath() const;     // full path with forward slashes
    QString ParentPosixPath() const;
    bool Exists() const;
    // Deletes the file; a failure is ignored, as the framework's Delete is.
    void Delete() const;

private:
    std::filesystem::path path_;
};

using FileRefPtr = std::shared_ptr<FileRef>;

}  // namespace platform
