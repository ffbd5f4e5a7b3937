/*
 * Holds the two sound-file types in file-wide shared pointers, which Initialize builds and Release
 * drops, and answers lookups over them. TypesNamed maps a semicolon list of type names to types,
 * and Matches tests a file name's ending against those types' extensions. Both skip types that do
 * not exist, so before Initialize or after Release they find nothing.
 */
#include "shared/FileTypes1.h"

namespace {
std::shared_ptr<FileType> pAudioAiff;
std::shared_ptr<FileType> pAudioWav;

std::shared_ptr<FileType> makeType(const QString& name, const QString& extensions,
                                   const QString& macType, const QString& macCreator) {
    auto type = std::make_shared<FileType>();
    type->Name = name;
    type->Extensions = extensions;
    type->MacType = macType;
    type->MacCreator = macCreator;
    return type;
}
}  // namespace

QStringList FileType::ExtensionList() const { return Extensions.split(';', Qt::SkipEmptyParts); }

platform::FileTypeFilter FileType::Filter() const { return {Name, ExtensionList()}; }

namespace FileTypes1 {

void Initialize() {
    pAudioAiff = makeType("audio/aiff", ".aiff;.aif;.aifc", "AIFF", "TVOD");
    pAudioWav = makeType("audio/wav", ".wav", ".WAV", "TVOD");
}

void Release() {
    pAudioAiff.reset();
    pAudioWav.reset();
}

std::shared_ptr<FileType> AudioAiff() { return pAudioAiff; }
std::shared_ptr<FileType> AudioWav() { return pAudioWav; }

QList<std::shared_ptr<FileType>> TypesNamed(const QString& list) {
    QList<std::shared_ptr<FileType>> types;
    // The results follow the order of the names in the list, and a name given twice yields its
    // type twice.
    for (const QString& name : list.split(';', Qt::SkipEmptyParts)) {
        for (const auto& type : {pAudioAiff, pAudioWav}) {
            if (type && type->Name.compare(name, Qt::CaseInsensitive) == 0) types << type;
        }
    }
    return types;
}

bool Matches(const QString& list, const QString& fileName) {
    for (const auto& type : TypesNamed(list)) {
        for (const QString& ext : type->ExtensionList()) {
            // For example, "Song.AIF" ends in ".aif" in any letter case, so it matches
            // "audio/aiff".
            if (fileName.endsWith(ext, Qt::CaseInsensitive)) return true;
        }
    }
    return false;
}

}  // namespace FileTypes1
