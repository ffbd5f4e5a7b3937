#include "engine/StretchParameters.h"

#include "engine/BroltStepLen.h"
#include "platform/FrameworkError.h"
#include "platform/NumberText.h"
#include "platform/SampleBuffer.h"
#include "shared/MainWindow.h"
#include "shared/Math.h"
#include "shared/Module1.h"

#include <cmath>
#include <limits>

using platform::Currency;

namespace engine {

namespace {

// Pitch ratios for -24..+24 semitones, as the samplers' table had them: five
// of them (+5, +14, +20, +21, +22) are not 2^(n/12) rounded to two decimals,
// and the table keeps them as they are.
constexpr double kPitchTable[49] = {
    0.25, 0.26, 0.28, 0.30, 0.31, 0.33, 0.35, 0.37, 0.40, 0.42, 0.45, 0.47,  // -24..-13
    0.50, 0.53, 0.56, 0.59, 0.63, 0.67, 0.71, 0.75, 0.79, 0.84, 0.89, 0.94,  // -12..-1
    0,                                                                       // 0: unused
    1.06, 1.12, 1.19, 1.26, 1.34, 1.41, 1.50, 1.59, 1.68, 1.78, 1.89, 2,     // +1..+12
    2.12, 2.25, 2.38, 2.52, 2.67, 2.83, 3,    3.18, 3.37, 3.57, 3.78, 4,     // +13..+24
};

// A length in samples, refused before anything is made for it when it, and
// the spare samples after it, are more than a sound's samples can count.
std::int32_t countedSamples(double samples, std::int32_t spare = 0) {
    if (samples + spare > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        throw platform::FrameworkError(
            platform::error_number::kOutOfBounds,
            QString("The processed sound would be too long: %1 samples").arg(static_cast<qint64>(samples)));
    return static_cast<std::int32_t>(samples);
}

}  // namespace

double ResampledFrames(std::int32_t sourcelen, std::int32_t ch, Currency resampleRatio) {
    return std::ceil((static_cast<double>(sourcelen) / ch) * resampleRatio.ToDouble());
}

Currency PitchRatio(std::int32_t n) {
    if (n == 0 || n < -24 || n > 24) return Currency();
    return Currency::FromDouble(kPitchTable[n + 24]);
}

StretchParameters ComputeStretchParameters(Currency timeFactor, std::int32_t cycleLength,
                                           std::int32_t transposition, bool revised,
                                           std::int32_t sourcelen, std::int32_t channels) {
    StretchParameters v;
    const std::int32_t ch = channels;
    const std::int32_t n = transposition;
    v.channels = ch;
    v.revised = revised;

    // Time ratio, effective stretch and resample ratio.
    const Currency r = Currency::FromDouble(timeFactor.ToDouble() / 100.0);
    v.timeRatio = r;
    Currency s;
    Currency r0;
    if (n == 0) {
        s = r;
    } else {
        const Currency q = PitchRatio(n);
        v.pitchRatio = q;
        if (r.ToDouble() == 1.0) {
            s = q;
        } else {
            r0 = r;
            // The time ratio goes through single precision first, and the
            // product is rounded to four decimals with halves away from zero.
            const double product = static_cast<double>(static_cast<float>(r.ToDouble())) * q.ToDouble() * 10000.0;
            s = Currency::FromDouble(static_cast<double>(Math::RoundOff(static_cast<float>(product))) / 10000.0);
        }
    }
    v.stretch = s;
    v.resampleRatio = r0;
    const double sD = s.ToDouble();

    // Output length: CLASSIC keeps the first frame and stretches the frames
    // after it; REVISED rounds the whole stretched length up.
    Currency F = Currency::FromDouble(static_cast<double>(sourcelen) / ch);
    double stretched;
    if (!revised) {
        Currency t = Currency::FromDouble(F.ToDouble() - 1.0);
        t = t * s;
        t = Currency::FromDouble(t.ToDouble() + 1.0);
        t = Currency::FromDouble(std::floor(t.ToDouble()));
        stretched = t.ToDouble() * ch;
    } else {
        Currency t = F * s;
        t = Currency::FromDouble(std::ceil(t.ToDouble()));
        stretched = t.ToDouble() * ch;
    }
    // Transposing, the resampler reads into two spare frames after the
    // stretched sound and makes a sound of its own length.
    v.destlen = countedSamples(stretched, n != 0 ? 2 * ch : 0);
    if (n != 0 && r0.ToDouble() != 0.0) countedSamples(ResampledFrames(sourcelen, ch, r0) * ch);

    // Cycle length: a sound shorter than one cycle is one cycle, of at least
    // 20 frames.
    F = Currency::FromDouble(static_cast<double>(sourcelen) / ch);
    std::int32_t C = cycleLength;
    if (static_cast<double>(C) > F.ToDouble()) {
        C = F.ToInt32();
        if (C < 20) C = 20;
        v.cycleShortened = true;
        v.cycleCount = 1.0f;
    } else {
        v.cycleCount = static_cast<float>(F.ToDouble() / C);
    }
    v.cycle = C;

    // Spread: how far the stretch is from 1, over the whole sound.
    const double spread = static_cast<double>(v.cycleCount) * std::abs(sD - 1.0);
    v.spread = spread == 0.0 ? 1.0f : static_cast<float>(spread);

    // Step length. The percent handed to the quantised rule is the Double
    // product, truncated: 2.01 gives 200.99999999999997 and so 200.
    std::int32_t P;
    if (!revised && sD >= 1.2 && sD <= 20.0) {
        P = Calculate_BroltStepLen(static_cast<std::int32_t>(sD * 100.0), C);
    } else {
        const Currency steps = Currency::FromDouble(F.ToDouble() / static_cast<double>(v.spread));
        P = static_cast<std::int32_t>(std::floor(steps.ToDouble()));
    }
    if (P == 0) P = 1;
    v.stepLength = P;

    // Segment length.
    float L;
    if (!revised) {
        if (sD > 1.0)
            L = static_cast<float>(P + C);
        else
            L = static_cast<float>(std::floor(static_cast<double>(P) * sD));
    } else {
        L = static_cast<float>(static_cast<double>(P) * sD);
    }
    if (L == 0.0f) L = 1.0f;
    v.segmentLength = L;

    // Heads: the incoming head starts one cycle back when lengthening, one
    // cycle ahead when shortening, with the outgoing head when s is 1.
    if (sD > 1.0)
        v.incomingStart = -C * ch;
    else if (sD == 1.0)
        v.incomingStart = 0;
    else
        v.incomingStart = C * ch;

    v.firstTarget = L;
    v.firstBoundary = static_cast<std::int32_t>(static_cast<double>(Math::RoundOff(L)) * ch);
    return v;
}

StretchParameters Stage_Parameters(Currency timeFactor, std::int32_t cycleLength, std::int32_t transposition,
                                   bool revised) {
    const StretchParameters v = ComputeStretchParameters(timeFactor, cycleLength, transposition, revised,
                                                         Module1.sourcelen, Module1.wave2.NumChannels);
    Module1.destlen = v.destlen;
    if (v.cycleShortened) MainWindow().EditField2().SetText(platform::NumberToText(v.cycle));

    // The resampler reads one frame past the stretched sound; the spare
    // frames are never written and read as silence.
    std::size_t samples = static_cast<std::size_t>(v.destlen);
    if (transposition != 0) samples += 2 * static_cast<std::size_t>(v.channels);
    Module1.y = platform::NewSampleBuffer(samples * 4);
    Module1.y->WarmAhead(static_cast<std::size_t>(v.destlen) * 4);  // the stretch writes all of it in order

    Module1.progbarrate = Module1.progbarstep / (static_cast<double>(v.destlen) / v.channels);
    return v;
}

}  // namespace engine
