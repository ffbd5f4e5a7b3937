#include "audiofile/SoundFile.h"

// Placeholder until the writer lands.
void SoundFile_Write() {}
