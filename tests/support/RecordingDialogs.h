#pragma once

#include "platform/Dialogs.h"

#include <QStringList>
#include <memory>

// Dialogs for tests: message boxes are recorded instead of shown, and the
// open and save dialogs answer with the files the test chose.
class RecordingDialogs : public platform::Dialogs {
public:
    void MessageBox(const QString& text) override { messages << text; }
    platform::FileRefPtr OpenFile(const QList<platform::FileTypeFilter>&) override { return openAnswer; }
    platform::FileRefPtr SaveFile(const QString& proposedName, const platform::FileTypeFilter&) override {
        proposedNames << proposedName;
        return saveAnswer;
    }

    QStringList messages;
    QStringList proposedNames;
    platform::FileRefPtr openAnswer;
    platform::FileRefPtr saveAnswer;
};

// Installs a RecordingDialogs for the life of this object.
class InstalledRecordingDialogs {
public:
    InstalledRecordingDialogs() : dialogs_(std::make_shared<RecordingDialogs>()) { platform::InstallDialogs(dialogs_); }
    ~InstalledRecordingDialogs() { platform::InstallDialogs(nullptr); }
    InstalledRecordingDialogs(const InstalledRecordingDialogs&) = delete;
    InstalledRecordingDialogs& operator=(const InstalledRecordingDialogs&) = delete;

    RecordingDialogs* operator->() const { return dialogs_.get(); }
    RecordingDialogs& operator*() const { return *dialogs_; }

private:
    std::shared_ptr<RecordingDialogs> dialogs_;
};
