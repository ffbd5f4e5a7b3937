#pragma once

#include <QString>
#include <optional>

// The percentage a busy button's caption shows ("37%", "OPENING... 37%"),
// if it shows one: what a user watches before cancelling.
inline std::optional<double> ShownPercent(const QString& caption) {
    if (!caption.endsWith('%')) return std::nullopt;
    bool ok = false;
    const double percent = caption.chopped(1).section(' ', -1).toDouble(&ok);
    return ok ? std::optional<double>(percent) : std::nullopt;
}
