#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <string>

namespace platform {

// A failure of one of the framework's services (file I/O, a missing object,
// an index out of bounds, a failed allocation). It carries an error number,
// a message, and the names of the routines it passed through, innermost
// first, in the "Module.Method%types%" form the error report expects.
class FrameworkError : public std::exception {
public:
    FrameworkError(int number, QString message, QString routine = {});

    int Number() const { return number_; }
    const QString& Message() const { return message_; }
    const QStringList& Stack() const { return stack_; }

    // Adds a routine to the outer end of the call stack. An error raised
    // without a routine is named by the innermost routine it leaves (see
    // RoutineGuard.h); nothing is added after that.
    void AddRoutine(const QString& routine) { stack_.append(routine); }

    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString message_;
    QStringList stack_;
    std::string what_;
};

// Error numbers of the framework's failure kinds.
namespace error_number {
inline constexpr int kNilObject = 1;
inline constexpr int kIO = 2;
inline constexpr int kOutOfBounds = 3;
inline constexpr int kOutOfMemory = 4;
}  // namespace error_number

// Converts any exception into a FrameworkError that names the routine
// (std::bad_alloc, other std exceptions and unknown ones included), so the
// report always has a number, a message and a stack. A FrameworkError that
// already names a routine keeps it. Call it inside a catch block.
FrameworkError CurrentAsFrameworkError(const QString& routine);

}  // namespace platform
