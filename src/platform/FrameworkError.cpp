/*
 * Builds framework errors and turns whatever exception is being handled into one, keeping a
 * FrameworkError's own number and stack.
 */
#include "platform/FrameworkError.h"

#include <new>

namespace platform {

FrameworkError::FrameworkError(int number, QString message, QString routine)
    : number_(number), message_(std::move(message)), what_(message_.toStdString()) {
    if (!routine.isEmpty()) stack_.append(routine);
}

FrameworkError CurrentAsFrameworkError(const QString& routine) {
    try {
        // Rethrows the exception in flight, so this must be called inside a catch block; with none
        // active std::terminate is called.
        throw;
    } catch (FrameworkError& error) {
        if (error.Stack().isEmpty()) error.AddRoutine(routine);
        return error;
    } catch (const std::bad_alloc&) {
        return FrameworkError(error_number::kOutOfMemory, "Out of memory", routine);
    } catch (const std::exception& e) {
        return FrameworkError(error_number::kIO, QString::fromLocal8Bit(e.what()), routine);
    } catch (...) {
        return FrameworkError(error_number::kIO, "Unknown error", routine);
    }
}

}  // namespace platform
