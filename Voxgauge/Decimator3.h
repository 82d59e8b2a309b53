#pragma once
// 48 kHz to 16 kHz: a windowed-sinc low-pass (cut-off at 7/48 of the input
// rate, Blackman window, unity gain at 0 Hz) keeping every third sample.

#include <cstdint>
#include <vector>

class Decimator3 {
public:
    explicit Decimator3(int tapCount = 63);

    // Takes `count` samples at 48 kHz (full scale 1.0) and returns the 16 kHz
    // samples as 16-bit integers, limited to the 16-bit range. The last
    // tapCount - 1 inputs carry over to the next call.
    std::vector<int16_t> process(const float *samples, int count);
    // Same, into `out` (resized); no allocation once `out` has grown.
    void process(const float *samples, int count, std::vector<int16_t> &out);

    const std::vector<float> &taps() const { return m_taps; }

private:
    std::vector<float> m_taps;
    std::vector<float> m_history; // the last tapCount - 1 inputs, then the new ones
};
