/*
 * Builds routine identifiers by joining the qualified name, the result codes and the argument
 * codes with "%". WindowRoutine adds the Window1.Window1 prefix and puts the window's own object
 * code before the given arguments.
 */
#include "shared/RoutineNames.h"

namespace {
QString identifier(const QString& qualifiedName, const char* result, const QString& arguments) {
    return qualifiedName + '%' + QLatin1StringView(result) + '%' + arguments;
}
}  // namespace

QString ModuleRoutine(const char* name, const char* result, const char* arguments) {
    return identifier("Module1." + QLatin1StringView(name), result, QLatin1StringView(arguments));
}

QString WindowRoutine(const char* name, const char* result, const char* arguments) {
    return identifier("Window1.Window1." + QLatin1StringView(name), result,
                      "o<Window1.Window1>" + QLatin1StringView(arguments));
}
