/*
 * Rethrows the exception in flight so that whatever leaves a routine is a FrameworkError carrying
 * a routine name.
 */
#include "platform/RoutineGuard.h"

#include "platform/FrameworkError.h"

#include <boost/context/detail/exception.hpp>

namespace platform {

void RethrowFromRoutine(const QString& routine) {
    try {
        throw;
    } catch (const boost::context::detail::forced_unwind&) {
        throw;
    } catch (FrameworkError& error) {
        if (error.Stack().isEmpty()) error.AddRoutine(routine);
        throw;
    } catch (...) {
        throw CurrentAsFrameworkError(routine);
    }
}

}  // namespace platform
