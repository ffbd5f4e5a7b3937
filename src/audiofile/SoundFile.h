#pragma once

// Reading the source file `f` into `x`, and writing `y` to `ff`.

// Checks the WAV header of `f`, fills the WAV records and the information
// text, and leaves `openfile` at the first sample. False: the user has seen
// why, and `openfile` is closed and nil.
bool ReadHeader_Wave();
// The same for AIFF and AIFF-C files.
bool ReadHeader_Aiff();
// Loads `f` into `x` (on the loading worker). False when it failed or was
// cancelled, with `x` nil.
bool SoundFile_Read();
// Writes `y` to `ff` in the source's format (on the saving worker).
void SoundFile_Write();
