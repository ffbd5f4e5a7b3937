#include "audiofile/RoutineErrors.h"

#include "platform/FrameworkError.h"

namespace soundfile {

const platform::FileRef& RequireFile(const platform::FileRefPtr& file) {
    if (!file) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object: no file");
    return *file;
}

void CloseQuietly(platform::BinaryStreamPtr& stream) noexcept {
    if (!stream) return;
    try {
        stream->Close();
    } catch (...) {
        // The error being handled is the one to report.
    }
    stream.reset();
}

}  // namespace soundfile
