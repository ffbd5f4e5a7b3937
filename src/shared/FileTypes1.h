#pragma once

#include "platform/Dialogs.h"

#include <QString>
#include <QStringList>
#include <memory>

// The two kinds of sound file the program opens, accepts as drops and saves.
struct FileType {
    QString Name;
    QString Extensions;  // ".aiff;.aif;.aifc"
    QString MacType;
    QString MacCreator;

    QStringList ExtensionList() const;  // [".aiff", ".aif", ".aifc"]
    platform::FileTypeFilter Filter() const;
};

namespace FileTypes1 {

// Creates both types, the AIFF type first. Called once at start-up.
void Initialize();
// Releases both types at exit, the AIFF type first.
void Release();

std::shared_ptr<FileType> AudioAiff();  // nil before Initialize()
std::shared_ptr<FileType> AudioWav();

// The names of both types, each followed by ";".
inline QString All() { return QStringLiteral("audio/aiff;audio/wav;"); }

// The file types named in a list such as All() (unknown names are skipped).
QList<std::shared_ptr<FileType>> TypesNamed(const QString& list);

// True when the file name ends in an extension of one of the types in list,
// in any letter case.
bool Matches(const QString& list, const QString& fileName);

}  // namespace FileTypes1
