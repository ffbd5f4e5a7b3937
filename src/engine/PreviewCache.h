#pragma once

// The preview cache: what the processed sound `y` was made from — the file
// number and name, the algorithm and the three parameter texts.

// True when `y` holds the sound of the loaded file with the current
// algorithm and parameter texts. The keys are compared in the order they
// were written, stopping at the first that differs. A processed sound that a
// load released is no match, even when the keys come round again after a
// thousand loads.
bool PreviewCacheHolds();

// Records the current file, algorithm and parameter texts, in that order.
void WritePreviewCache();

// Forgets what `y` was made from.
void EmptyPreviewCache();
