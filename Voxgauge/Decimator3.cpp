#include "Voxgauge/Decimator3.h"

#include <cstddef>
#include <algorithm>
#include <cmath>

Decimator3::Decimator3(int tapCount)
{
    const int n = std::max(1, tapCount);
    const double m = n - 1;
    std::vector<double> h(static_cast<size_t>(n));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double d = i - m / 2.0;
        const double sinc = d == 0 ? 7.0 / 24.0 : std::sin(2 * M_PI * (7.0 / 48.0) * d) / (M_PI * d);
        const double w = m > 0 ? 0.42 - 0.5 * std::cos(2 * M_PI * i / m) + 0.08 * std::cos(4 * M_PI * i / m) : 1.0;
        h[size_t(i)] = w * sinc;
        sum += h[size_t(i)];
    }
    m_taps.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        m_taps[size_t(i)] = float(h[size_t(i)] / sum);
    m_history.assign(size_t(n - 1), 0.0f);
}

std::vector<int16_t> Decimator3::process(const float *samples, int count)
{
    std::vector<int16_t> out;
    process(samples, count, out);
    return out;
}

void Decimator3::process(const float *samples, int count, std::vector<int16_t> &out)
{
    out.clear();
    if (count <= 0)
        return;
    const size_t keep = m_taps.size() - 1;
    m_history.insert(m_history.end(), samples, samples + count);
    const size_t n = m_taps.size();
    const float *taps = m_taps.data();
    for (int i = 0; i < count; i += 3) {
        const float *x = m_history.data() + i;
        // Eight running sums, which the compiler turns into vector instructions.
        float acc[8] = {};
        size_t k = 0;
        for (; k + 8 <= n; k += 8)
            for (size_t j = 0; j < 8; ++j)
                acc[j] += taps[k + j] * x[k + j];
        float y = ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
        for (; k < n; ++k)
            y += taps[k] * x[k];
        const float scaled = std::clamp(y * 32767.0f, -32768.0f, 32767.0f);
        out.push_back(int16_t(scaled));
    }
    m_history.erase(m_history.begin(), m_history.end() - std::ptrdiff_t(keep));
}
