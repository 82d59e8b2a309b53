#include "calls/CallRecordingMixer.h"

#include <cmath>

std::vector<float> CallRecordingMixer::Source::take(int count, int cushion)
{
    if (count <= 0)
        return {};
    if (refilling) {
        if (int(samples.size()) < cushion)
            return std::vector<float>(size_t(count), 0.0f);
        refilling = false;
    }
    if (int(samples.size()) < count) {
        std::vector<float> out = samples;
        out.resize(size_t(count), 0.0f);
        samples.clear();
        refilling = hasDelivered;
        return out;
    }
    std::vector<float> out(samples.begin(), samples.begin() + count);
    samples.erase(samples.begin(), samples.begin() + count);
    return out;
}

void CallRecordingMixer::append(const std::vector<float> &block, bool fromCall)
{
    if (block.empty())
        return;
    Source &s = fromCall ? m_call : m_microphone;
    s.samples.insert(s.samples.end(), block.begin(), block.end());
    s.hasDelivered = true;
    if (int(s.samples.size()) > kMostHeld)
        s.samples.erase(s.samples.begin(), s.samples.end() - 2 * kCushion);
}

std::optional<std::pair<std::vector<float>, std::vector<float>>> CallRecordingMixer::take(double elapsed, bool final)
{
    const long long target = static_cast<long long>(std::trunc((final ? elapsed : elapsed - kDelay) * kRate));
    const long long n = target - m_framesWritten;
    if (n <= 0)
        return std::nullopt;
    m_framesWritten = target;
    const int cushion = final ? 0 : kCushion;
    auto mic = m_microphone.take(int(n), cushion);
    auto call = m_call.take(int(n), cushion);
    return std::make_pair(std::move(mic), std::move(call));
}
