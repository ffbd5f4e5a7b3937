#pragma once

#include "platform/Dialogs.h"

#include <QStringList>
#include <memory>

// Dialogs for tests: records every message box text and answers the file
// dialogs with the files queued for them (none: the user cancels).
class RecordingDialogs : public platform::Dialogs {
public:
    // Installs a fresh recorder for the program's dialogs; Qt's come back
    // when the returned guard goes.
    struct Installed {
        std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
        Installed() { platform::InstallDialogs(dialogs); }
        ~Installed() { platform::InstallDialogs(nullptr); }
        RecordingDialogs* operator->() const { return dialogs.get(); }
    };

    void MessageBox(const QString& text) override { messages << text; }
    platform::FileRefPtr OpenFile(const QList<platform::FileTypeFilter>&) override { return next(openAnswers); }
    platform::FileRefPtr SaveFile(const QString& proposedName, const platform::FileTypeFilter&) override {
        proposedNames << proposedName;
        return next(saveAnswers);
    }

    QStringList messages;
    QStringList proposedNames;
    QList<platform::FileRefPtr> openAnswers, saveAnswers;

private:
    static platform::FileRefPtr next(QList<platform::FileRefPtr>& answers) {
        return answers.isEmpty() ? nullptr : answers.takeFirst();
    }
};
