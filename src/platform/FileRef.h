#pragma once

#include <QString>
#include <filesystem>
#include <memory>

namespace platform {

// A reference to a file by path: it need not exist.
class FileRef {
public:
    // A relative path is taken from the current folder, so that the file's
    // folder is always known (the writer rebuilds the path from it).
    explicit FileRef(std::filesystem::path path) : path_(wholePath(std::move(path))) {}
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
    static std::filesystem::path wholePath(std::filesystem::path path) {
        std::error_code ec;
        std::filesystem::path whole = path.empty() ? path : std::filesystem::absolute(path, ec);
        return ec ? path : whole;
    }
    std::filesystem::path path_;
};

using FileRefPtr = std::shared_ptr<FileRef>;

}  // namespace platform
