#pragma once

#include "platform/BinaryStream.h"
#include "platform/FileRef.h"

#include <QString>

// The error handling shared by the file routines: each has one handler around
// its whole body that cleans up and passes the error on with
// platform::RethrowFromRoutine.
namespace soundfile {

// The file a routine works on; a missing one is the framework's nil-object
// error, as any use of a nil reference would be.
const platform::FileRef& RequireFile(const platform::FileRefPtr& file);

// Closes a stream on a path that is already failing and drops the reference;
// a second error from the close would only hide the first, so it is ignored.
void CloseQuietly(platform::BinaryStreamPtr& stream) noexcept;

}  // namespace soundfile
