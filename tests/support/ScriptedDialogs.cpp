/*
 * Records each dialog request in the ScriptedDialogs lists and answers the file dialogs from the
 * front of their queues, an empty queue giving nullptr; a message box also calls OnMessage when it
 * is set.
 */
#include "support/ScriptedDialogs.h"

std::shared_ptr<ScriptedDialogs> ScriptedDialogs::Install() {
    auto dialogs = std::make_shared<ScriptedDialogs>();
    platform::InstallDialogs(dialogs);
    return dialogs;
}

void ScriptedDialogs::MessageBox(const QString& text) {
    Messages << text;
    if (OnMessage) OnMessage(text);
}

platform::FileRefPtr ScriptedDialogs::OpenFile(const QList<platform::FileTypeFilter>& types) {
    OpenRequests << types;
    return OpenAnswers.isEmpty() ? nullptr : OpenAnswers.takeFirst();
}

platform::FileRefPtr ScriptedDialogs::SaveFile(const QString& proposedName, const platform::FileTypeFilter& type) {
    ProposedNames << proposedName;
    SaveTypes << type;
    return SaveAnswers.isEmpty() ? nullptr : SaveAnswers.takeFirst();
}
