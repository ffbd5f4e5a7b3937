#pragma once

#include <QString>
#include <sndfile.h>
#include <vector>

// An independent reading of a sound file by libsndfile: its view of the
// header and the samples as 32-bit integers (a code of n bits shifted to the
// top, as libsndfile delivers it) and as floats (raw for float files).
struct SndfileContents {
    bool opened = false;
    int format = 0;  // SF_FORMAT_* major type | subtype
    int channels = 0;
    int sampleRate = 0;
    sf_count_t frames = 0;
    std::vector<int> ints;
    std::vector<float> floats;

    int Major() const { return format & SF_FORMAT_TYPEMASK; }
    int Subtype() const { return format & SF_FORMAT_SUBMASK; }
    // The sample's own n-bit code.
    int Code(std::size_t i, int bits) const { return ints[i] >> (32 - bits); }
};

inline SndfileContents ReadWithSndfile(const QString& path) {
    SndfileContents contents;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (file == nullptr) return contents;
    contents.opened = true;
    contents.format = info.format;
    contents.channels = info.channels;
    contents.sampleRate = info.samplerate;
    contents.frames = info.frames;
    const auto count = static_cast<std::size_t>(info.frames * info.channels);
    contents.ints.resize(count);
    contents.floats.resize(count);
    sf_readf_int(file, contents.ints.data(), info.frames);
    sf_seek(file, 0, SEEK_SET);
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    sf_readf_float(file, contents.floats.data(), info.frames);
    sf_close(file);
    return contents;
}
