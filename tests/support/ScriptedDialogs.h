#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

// Dialogs that nobody has to click: message texts are recorded, and the open
// and save dialogs answer from lists the test fills (an empty list, or a nil
// entry, is a cancel). Every request is recorded too.
class ScriptedDialogs : public platform::Dialogs {
public:
    // Installs a fresh set for the rest of the run (until the next Install)
    // and returns it.
    static std::shared_ptr<ScriptedDialogs> Install() {
        auto dialogs = std::make_shared<ScriptedDialogs>();
        platform::InstallDialogs(dialogs);
        return dialogs;
    }

    void MessageBox(const QString& text) override {
        Messages << text;
        if (OnMessage) OnMessage(text);
    }
    platform::FileRefPtr OpenFile(const QList<platform::FileTypeFilter>& types) override {
        OpenRequests << types;
        if (OnOpen) OnOpen();
        return OpenAnswers.isEmpty() ? nullptr : OpenAnswers.takeFirst();
    }
    platform::FileRefPtr SaveFile(const QString& proposedName, const platform::FileTypeFilter& type) override {
        ProposedNames << proposedName;
        SaveTypes << type;
        return SaveAnswers.isEmpty() ? nullptr : SaveAnswers.takeFirst();
    }

    // Every message box text, in order.
    QStringList Messages;
    // Runs while a message box is "shown", after the text is recorded; a test
    // may act from inside the modal box here (or throw).
    std::function<void(const QString& text)> OnMessage;
    // Runs while the open dialog is "shown", after the request is recorded.
    std::function<void()> OnOpen;

    // Answers of the next open and save dialogs, taken from the front.
    QList<platform::FileRefPtr> OpenAnswers;
    QList<platform::FileRefPtr> SaveAnswers;

    // What the dialogs were asked.
    QList<QList<platform::FileTypeFilter>> OpenRequests;
    QStringList ProposedNames;
    QList<platform::FileTypeFilter> SaveTypes;
};

// Installs a fresh ScriptedDialogs for as long as it lives, and Qt's dialogs
// again after.
class InstalledScriptedDialogs {
public:
    InstalledScriptedDialogs() : dialogs_(ScriptedDialogs::Install()) {}
    ~InstalledScriptedDialogs() { platform::InstallDialogs(nullptr); }
    InstalledScriptedDialogs(const InstalledScriptedDialogs&) = delete;
    InstalledScriptedDialogs& operator=(const InstalledScriptedDialogs&) = delete;

    ScriptedDialogs* operator->() const { return dialogs_.get(); }
    ScriptedDialogs& operator*() const { return *dialogs_; }

private:
    std::shared_ptr<ScriptedDialogs> dialogs_;
};
