#pragma once

#include "platform/Dialogs.h"

namespace platform {

// Qt's modal message box and file dialogs, parented to the active window.
class QtDialogs : public Dialogs {
public:
    void MessageBox(const QString& text) override;
    FileRefPtr OpenFile(const QList<FileTypeFilter>& types) override;
    FileRefPtr SaveFile(const QString& proposedName, const FileTypeFilter& type) override;
};

}  // namespace platform
