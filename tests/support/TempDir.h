#pragma once

#include <QTemporaryDir>
#include <QString>

// A temporary folder removed when the test ends.
class TempDir {
public:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};
