#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>

// The application object. Its one behaviour is the report of an error that
// nothing else caught: a message box, after which the program goes on.
class Vemtrix : public QObject {
public:
    Vemtrix() = default;

    // Shows the error report and answers True: the error is handled, and the
    // failed handler or task is simply over.
    bool Event_UnhandledException(std::exception_ptr error);

    // "Error: [" + name + "] " + number + ": " + message, the name taken from
    // the first entry of the call stack.
    static QString ErrorReportText(int number, const QString& message, const QStringList& stack);

    // The routine's name in a stack entry such as "Module1.SoundFile_Read%b%":
    // what follows the first "." (the whole entry when there is none), up to
    // the first "%" (to the end when there is none).
    static QString RoutineName(const QString& stackEntry);
};
