// The error of every writer that cannot put a file in place, on every system.
#pragma once
#include <QString>

namespace tagprint {

// Throws std::runtime_error: "Cannot create file "FILE". REASON. Nothing was saved."
[[noreturn]] void CannotCreate(const QString& file, const QString& reason);
// ... with the system's text for `error` (errno) as the reason.
[[noreturn]] void CannotCreate(const QString& file, int error);

}  // namespace tagprint
