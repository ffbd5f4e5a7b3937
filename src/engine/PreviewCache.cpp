/*
 * Records and checks which inputs produced the processed sound `y`, keeping each key as text in
 * Module1: the file number, file name, algorithm letter, stretch text, cycle text and
 * transposition. WritePreviewCache stores them, PreviewCacheHolds compares them with the current
 * window fields, and EmptyPreviewCache clears them.
 */
#include "engine/PreviewCache.h"

#include "platform/FrameworkError.h"
#include "platform/NumberText.h"
#include "shared/MainWindow.h"
#include "shared/Module1.h"
#include "shared/ParameterText.h"

namespace {

// The transposition text as a plain number: "+5" is kept as "5".
QString transposeText() { return platform::NumberToText(platform::TextToNumber(MainWindow().EditField3().Text())); }

QString algorithmLetter() { return AlgorithmLetter(MainWindow().Option_Revised().Value()); }

}  // namespace

bool PreviewCacheHolds() {
    const Module1Properties& m = Module1;
    // Without a processed sound or a loaded file there is nothing to match, so no key is read.
    if (!m.y || !m.f) return false;
    // The stored file number is parsed back from its text before comparing.
    if (m.filenumber != platform::TextToNumber(m.previewfilenumber)) return false;
    if (m.f->Name() != m.previewfile) return false;
    if (algorithmLetter() != m.previewalgorithm) return false;
    if (WithoutFirstPercent(MainWindow().EditField1().Text()) != m.previewstretch) return false;
    if (MainWindow().EditField2().Text() != m.previewcycle) return false;
    // Both sides go through the same number round trip, so "+5" and "5" compare equal.
    return transposeText() == m.previewtranspose;
}

void WritePreviewCache() {
    Module1.previewfilenumber = platform::NumberToText(Module1.filenumber);
    if (!Module1.f) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object");
    Module1.previewfile = Module1.f->Name();
    Module1.previewalgorithm = algorithmLetter();
    Module1.previewstretch = WithoutFirstPercent(MainWindow().EditField1().Text());
    Module1.previewcycle = MainWindow().EditField2().Text();
    Module1.previewtranspose = transposeText();
}

void EmptyPreviewCache() {
    Module1.previewfilenumber.clear();
    Module1.previewfile.clear();
    Module1.previewalgorithm.clear();
    Module1.previewstretch.clear();
    Module1.previewcycle.clear();
    Module1.previewtranspose.clear();
}
