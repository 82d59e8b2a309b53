#include "localmodels/WavConversion.h"

#include "platform/linux/SndfileLibrary.h"
#include "platform/linux/SpeexdspLibrary.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <memory>
#include <vector>

namespace wavconversion {

namespace {
constexpr int kConversionRate = 16000;
constexpr sf_count_t kConversionBlockFrames = 8192;

struct SndFileCloser {
    void operator()(SNDFILE *f) const { sndfilelibrary::functions().sf_close(f); }
};
struct ResamplerDestroyer {
    void operator()(SpeexResamplerState *s) const { speexdsplibrary::functions().speex_resampler_destroy(s); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

bool writeAll(SNDFILE *out, const std::vector<float> &samples, size_t count)
{
    return count == 0
        || sndfilelibrary::functions().sf_write_float(out, samples.data(), sf_count_t(count)) == sf_count_t(count);
}
} // namespace

std::optional<QString> toWav16kMono(const QString &input, const QString &folder)
{
    // Without the sound file library no take is converted; the resampler is
    // loaded only for a take at another rate.
    const auto &sf = sndfilelibrary::functions();
    if (!sf.loaded || !regularfile::isRegular(input)) // never a FIFO or a device
        return std::nullopt;
    SF_INFO inInfo{};
    SndFilePtr in(sf.sf_open(QFile::encodeName(input).constData(), SFM_READ, &inInfo));
    if (!in || inInfo.channels < 1 || inInfo.samplerate < 1)
        return std::nullopt;
    const QString output = QDir(folder).filePath(
        QStringLiteral("vx_asr_%1.wav").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    SF_INFO outInfo{};
    outInfo.samplerate = kConversionRate;
    outInfo.channels = 1;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SndFilePtr out(sf.sf_open(QFile::encodeName(output).constData(), SFM_WRITE, &outInfo));
    if (!out)
        return std::nullopt;
    sf.sf_command(out.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    std::unique_ptr<SpeexResamplerState, ResamplerDestroyer> resampler;
    if (inInfo.samplerate != kConversionRate) {
        if (!speexdsplibrary::functions().loaded) {
            out.reset();
            QFile::remove(output);
            return std::nullopt;
        }
        int error = 0;
        resampler.reset(speexdsplibrary::functions().speex_resampler_init(1, spx_uint32_t(inInfo.samplerate),
                                                                          kConversionRate, 5, &error));
        if (!resampler || error != RESAMPLER_ERR_SUCCESS) {
            out.reset();
            QFile::remove(output);
            return std::nullopt;
        }
        speexdsplibrary::functions().speex_resampler_skip_zeros(resampler.get());
    }
    const int channels = inInfo.channels;
    std::vector<float> interleaved(size_t(kConversionBlockFrames) * size_t(channels));
    std::vector<float> mono(static_cast<size_t>(kConversionBlockFrames));
    std::vector<float> converted(size_t(kConversionBlockFrames) * 4 + 64);
    bool ok = true;
    for (;;) {
        const sf_count_t frames = sf.sf_readf_float(in.get(), interleaved.data(), kConversionBlockFrames);
        if (frames <= 0)
            break;
        for (sf_count_t f = 0; f < frames; ++f) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += interleaved[size_t(f) * size_t(channels) + size_t(c)];
            mono[size_t(f)] = sum / float(channels);
        }
        if (!resampler) {
            ok = writeAll(out.get(), mono, size_t(frames));
        } else {
            spx_uint32_t consumed = 0;
            while (ok && consumed < spx_uint32_t(frames)) {
                spx_uint32_t inLen = spx_uint32_t(frames) - consumed;
                spx_uint32_t outLen = spx_uint32_t(converted.size());
                speexdsplibrary::functions().speex_resampler_process_float(resampler.get(), 0, mono.data() + consumed,
                                                                           &inLen, converted.data(), &outLen);
                consumed += inLen;
                ok = writeAll(out.get(), converted, outLen);
                if (inLen == 0 && outLen == 0)
                    break;
            }
        }
        if (!ok)
            break;
    }
    if (ok && resampler) {
        // The resampler's delay: its last samples come out against silence.
        const int latency = speexdsplibrary::functions().speex_resampler_get_input_latency(resampler.get());
        std::vector<float> silence(size_t(latency), 0.0f);
        spx_uint32_t inLen = spx_uint32_t(latency);
        spx_uint32_t outLen = spx_uint32_t(converted.size());
        speexdsplibrary::functions().speex_resampler_process_float(resampler.get(), 0, silence.data(), &inLen,
                                                                   converted.data(), &outLen);
        ok = writeAll(out.get(), converted, outLen);
    }
    out.reset();
    if (!ok) {
        QFile::remove(output);
        return std::nullopt;
    }
    return output;
}

} // namespace wavconversion
