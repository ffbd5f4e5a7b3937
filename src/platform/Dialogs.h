#pragma once

#include "platform/FileRef.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// A kind of sound file the dialogs offer: a name and its file-name endings.
struct FileTypeFilter {
    QString name;             // "audio/wav"
    QStringList extensions;   // ".wav"
};

// The modal message box and the open and save dialogs. The program uses Qt's;
// tests install a scripted set that records messages and answers dialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows text and waits until the user dismisses it.
    virtual void MessageBox(const QString& text) = 0;
    // Returns the chosen file, or nullptr when the user cancels.
    virtual FileRefPtr OpenFile(const QList<FileTypeFilter>& types) = 0;
    virtual FileRefPtr SaveFile(const QString& proposedName, const FileTypeFilter& type) = 0;
};

Dialogs& CurrentDialogs();
// Installs dialogs for the rest of the run (nullptr: back to Qt's).
void InstallDialogs(std::shared_ptr<Dialogs> dialogs);

}  // namespace platform
