#include "Voxgauge/MonoResampler.h"

#include "platform/linux/SpeexdspLibrary.h"

#include <cstddef>

#include <cmath>

MonoResampler::MonoResampler(double inRate, int inChannels, double outRate, int quality)
    : m_inRate(inRate), m_inChannels(inChannels), m_outRate(outRate)
{
    if (inRate <= 0 || outRate <= 0 || inChannels <= 0)
        return;
    const auto in = spx_uint32_t(std::lround(inRate));
    const auto out = spx_uint32_t(std::lround(outRate));
    if (in != out) {
        // The library is loaded at the first conversion that changes the rate;
        // without it the resampler is not valid.
        const auto &speex = speexdsplibrary::functions();
        if (!speex.loaded)
            return;
        int err = 0;
        m_state = speex.speex_resampler_init(1, in, out, quality, &err);
        if (!m_state || err != RESAMPLER_ERR_SUCCESS)
            return;
        speex.speex_resampler_skip_zeros(m_state);
    }
    m_valid = true;
}

MonoResampler::~MonoResampler()
{
    if (m_state)
        speexdsplibrary::functions().speex_resampler_destroy(m_state);
}

bool MonoResampler::process(const float *interleaved, int frames, std::vector<float> &out)
{
    if (!m_valid || frames < 0)
        return false;
    if (frames == 0)
        return true;
    const float *mono = interleaved;
    if (m_inChannels > 1) {
        m_mono.resize(size_t(frames));
        const float scale = 1.0f / float(m_inChannels);
        for (int i = 0; i < frames; ++i) {
            float sum = 0;
            for (int c = 0; c < m_inChannels; ++c)
                sum += interleaved[size_t(i) * size_t(m_inChannels) + size_t(c)];
            m_mono[size_t(i)] = sum * scale;
        }
        mono = m_mono.data();
    }
    if (!m_state) {
        out.insert(out.end(), mono, mono + frames);
        return true;
    }
    const size_t capacity = size_t(std::ceil(double(frames) * m_outRate / m_inRate)) + 64;
    m_chunk.resize(capacity);
    spx_uint32_t inLen = spx_uint32_t(frames);
    spx_uint32_t outLen = spx_uint32_t(capacity);
    if (speexdsplibrary::functions().speex_resampler_process_float(m_state, 0, mono, &inLen, m_chunk.data(), &outLen)
        != RESAMPLER_ERR_SUCCESS)
        return false;
    out.insert(out.end(), m_chunk.begin(), m_chunk.begin() + std::ptrdiff_t(outLen));
    return true;
}
