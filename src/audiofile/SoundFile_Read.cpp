#include "audiofile/SoundFile.h"

// Placeholder until the readers land.
bool ReadHeader_Wave() { return false; }
bool ReadHeader_Aiff() { return false; }
bool SoundFile_Read() { return false; }
