/*
 * Defines the one shared state object and its lifecycle: its arrays are created at start-up,
 * released piece by piece at exit, and reset all at once for tests.
 */
#include "shared/Module1.h"

Module1Properties Module1;

void Module1_CreateArrays() {
    Module1.pstringb = platform::CheckedArray<std::uint8_t>();
    // In duration and mins, element 0 is the source and element 1 is the previewed sound; playback
    // picks between them by the previewing flag.
    Module1.duration = platform::CheckedArray<float>(2);
    Module1.mins = platform::CheckedArray<std::int32_t>(2);
    Module1.y32f = platform::CheckedArray<float>(2);
}

void Module1_Release() {
    Module1.f.reset();
    Module1.openfile.reset();
    Module1.pstringb.Clear();
    Module1.x.reset();
    Module1.posb.reset();
    Module1.y.reset();
    Module1.previewfile.clear();
    Module1.previewstretch.clear();
    Module1.previewcycle.clear();
    Module1.previewtranspose.clear();
    Module1.previewalgorithm.clear();
    Module1.duration.Clear();
    Module1.mins.Clear();
    Module1.y32f.Clear();
    Module1.buffer.reset();
    Module1.previewfilenumber.clear();
    Module1.ff.reset();
}

void Module1_Reset() {
    Module1.posb.reset();  // closes a stream before its state goes
    Module1 = Module1Properties();
    // The arrays are created again after the assignment, so they have their start-up sizes once
    // more.
    Module1_CreateArrays();
}
