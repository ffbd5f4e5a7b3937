/*
 * Turns an error that reached the application object into one line of text and shows it in a
 * message box. Event_UnhandledException converts the error with asFrameworkError, then
 * ErrorReportText builds the line from its number, its message and the routine named in the first
 * stack entry.
 */
#include "app/Vemtrix.h"

#include "platform/Dialogs.h"
#include "platform/FrameworkError.h"

#include <boost/context/detail/exception.hpp>

namespace {
// Any error as the framework's error, with its number, message and stack.
platform::FrameworkError asFrameworkError(std::exception_ptr error) {
    try {
        // Rethrowing is the only way to learn the stored exception's type. The handlers below are
        // tried in order, so a framework error is returned as it is, with its own number and
        // stack.
        std::rethrow_exception(error);
    } catch (const platform::FrameworkError& framework) {
        return framework;
    } catch (const std::exception&) {
        return platform::CurrentAsFrameworkError(QString());
    } catch (...) {
        return platform::FrameworkError(platform::error_number::kIO, "Unknown error");
    }
}
}  // namespace

QString Vemtrix::RoutineName(const QString& stackEntry) {
    const qsizetype dot = stackEntry.indexOf('.');
    const QString rest = dot >= 0 ? stackEntry.mid(dot + 1) : stackEntry;
    const qsizetype percent = rest.indexOf('%');
    return percent >= 0 ? rest.left(percent) : rest;
}

QString Vemtrix::ErrorReportText(int number, const QString& message, const QStringList& stack) {
    // With an empty stack there is no routine to name: the brackets stay empty.
    const QString name = stack.isEmpty() ? QString() : RoutineName(stack.first());
    return "Error: [" + name + "] " + QString::number(number) + ": " + message;
}

bool Vemtrix::Event_UnhandledException(std::exception_ptr error) {
    // std::rethrow_exception needs a non-null pointer, so a null error shows nothing.
    if (!error) return true;
    const platform::FrameworkError report = asFrameworkError(error);
    platform::CurrentDialogs().MessageBox(ErrorReportText(report.Number(), report.Message(), report.Stack()));
    return true;
}
