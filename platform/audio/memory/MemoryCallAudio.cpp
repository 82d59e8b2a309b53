#include "platform/audio/memory/MemoryCallAudio.h"

#include <QMutexLocker>

class MemoryCallAudio::Open : public CallAudio::Input {
public:
    Open(MemoryCallAudio &owner, bool call, double rate, QString device, DataThread data, Samples samples)
        : m_owner(owner), m_call(call), m_rate(rate), m_device(std::move(device)), data(std::move(data)),
          samples(std::move(samples))
    {}
    ~Open() override
    {
        QMutexLocker lock(&m_owner.m_mutex);
        if (m_owner.m_microphone == this)
            m_owner.m_microphone = nullptr;
        if (m_owner.m_tap == this)
            m_owner.m_tap = nullptr;
    }
    double rate() const override { return m_rate; }
    int channels() const override { return m_call ? 2 : 1; }
    QString device() const override { return m_device; }

    MemoryCallAudio &m_owner;
    bool m_call;
    double m_rate;
    QString m_device;
    DataThread data;
    Samples samples;
};

QList<CallAudio::Process> MemoryCallAudio::processes()
{
    QMutexLocker lock(&m_mutex);
    return m_processes;
}

std::optional<CallAudio::Device> MemoryCallAudio::defaultInput()
{
    QMutexLocker lock(&m_mutex);
    return m_defaultInput;
}

double MemoryCallAudio::nominalRate(const QString &device)
{
    QMutexLocker lock(&m_mutex);
    return m_defaultInput && m_defaultInput->id == device ? m_defaultInput->rate : 0;
}

CallAudio::Opened MemoryCallAudio::openMicrophone(const Device &device, DataThread data, Samples samples)
{
    QMutexLocker lock(&m_mutex);
    ++m_microphoneOpenings;
    if (m_microphoneStatus != 0)
        return {nullptr, m_microphoneStatus};
    auto input = std::make_unique<Open>(*this, false, device.rate, device.id, std::move(data), std::move(samples));
    m_microphone = input.get();
    return {std::move(input), 0};
}

CallAudio::Opened MemoryCallAudio::openTap(const QList<quint32> &streams, const QList<qint64> &excludedPids,
                                           bool onDefaultOutput, DataThread data, Samples samples)
{
    QMutexLocker lock(&m_mutex);
    ++m_tapOpenings;
    m_tapRequests.append({streams, excludedPids, onDefaultOutput});
    if (m_tapStatus != 0)
        return {nullptr, m_tapStatus};
    auto input = std::make_unique<Open>(*this, true, m_tapRate, QString(), std::move(data), std::move(samples));
    m_tap = input.get();
    return {std::move(input), 0};
}

double MemoryCallAudio::tapRate(const Input &)
{
    QMutexLocker lock(&m_mutex);
    return m_tapRate;
}

void MemoryCallAudio::setProcesses(const QList<Process> &processes)
{
    QMutexLocker lock(&m_mutex);
    m_processes = processes;
}

void MemoryCallAudio::setDefaultInput(const std::optional<Device> &device)
{
    QMutexLocker lock(&m_mutex);
    m_defaultInput = device;
}

void MemoryCallAudio::setTapRate(double rate)
{
    QMutexLocker lock(&m_mutex);
    m_tapRate = rate;
}

bool MemoryCallAudio::push(bool call, const std::vector<float> &block)
{
    DataThread data;
    Samples samples;
    {
        QMutexLocker lock(&m_mutex);
        Open *open = call ? m_tap : m_microphone;
        if (!open)
            return false;
        data = open->data;
        samples = open->samples;
    }
    data([samples, block] { samples(block.data(), int(block.size())); });
    return true;
}

bool MemoryCallAudio::pushMicrophone(const std::vector<float> &block)
{
    return push(false, block);
}

bool MemoryCallAudio::pushCall(const std::vector<float> &block)
{
    return push(true, block);
}

bool MemoryCallAudio::microphoneOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_microphone != nullptr;
}

bool MemoryCallAudio::tapOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_tap != nullptr;
}

QList<MemoryCallAudio::TapRequest> MemoryCallAudio::tapRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_tapRequests;
}
