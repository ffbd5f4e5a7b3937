/*
 * Builds Qt name-filter strings from FileTypeFilter lists and runs modal dialogs over the active
 * window; a cancelled file dialog yields a null FileRefPtr instead of a path.
 */
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {

namespace {
QString filterText(const FileTypeFilter& type) {
    QStringList patterns;
    for (const QString& ext : type.extensions) {
        patterns << "*" + ext;
        // A type named WAVE with ".wav" gives "WAVE (*.wav *.WAV)"; an extension whose upper case
        // is itself is listed once.
        if (ext.toUpper() != ext) patterns << "*" + ext.toUpper();
    }
    return QString("%1 (%2)").arg(type.name, patterns.join(' '));
}
}  // namespace

void QtDialogs::MessageBox(const QString& text) {
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

FileRefPtr QtDialogs::OpenFile(const QList<FileTypeFilter>& types) {
    QStringList allPatterns, filters;
    for (const FileTypeFilter& type : types) {
        filters << filterText(type);
        for (const QString& ext : type.extensions) allPatterns << "*" + ext << "*" + ext.toUpper();
    }
    // The combined filter of every type's patterns goes first, so the dialog opens on it.
    filters.prepend(QString("Sound files (%1)").arg(allPatterns.join(' ')));
    QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(),
                                                filters.join(";;"));
    // Qt returns an empty path when the user cancels.
    if (path.isEmpty()) return nullptr;
    return FileRef::FromQString(path);
}

FileRefPtr QtDialogs::SaveFile(const QString& proposedName, const FileTypeFilter& type) {
    QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), proposedName,
                                                filterText(type));
    if (path.isEmpty()) return nullptr;
    return FileRef::FromQString(path);
}

}  // namespace platform
