#pragma once
// The sound server for tests: a test sets the processes and the default
// input, makes openings fail with a status, and pushes blocks into whatever
// microphone or tap is open (on the data thread the capture gave).

#include "platform/audio/CallAudio.h"

#include <QMutex>

class MemoryCallAudio : public CallAudio {
public:
    struct TapRequest {
        QList<quint32> streams;
        QList<qint64> excludedPids;
        bool onDefaultOutput = false;
    };

    QList<Process> processes() override;
    std::optional<Device> defaultInput() override;
    double nominalRate(const QString &device) override;
    Opened openMicrophone(const Device &device, DataThread data, Samples samples) override;
    Opened openTap(const QList<quint32> &streams, const QList<qint64> &excludedPids, bool onDefaultOutput,
                   DataThread data, Samples samples) override;
    double tapRate(const Input &tap) override;

    // ---- the test's side ---------------------------------------------------
    void setProcesses(const QList<Process> &processes);
    void setDefaultInput(const std::optional<Device> &device);
    void setTapRate(double rate);
    void failMicrophone(int status) { m_microphoneStatus = status; }
    void failTap(int status) { m_tapStatus = status; }

    // Pushes a block into the open microphone / tap (on the capture's data
    // thread); false when none is open.
    bool pushMicrophone(const std::vector<float> &block);
    bool pushCall(const std::vector<float> &block);

    bool microphoneOpen() const;
    bool tapOpen() const;
    int microphoneOpenings() const { return m_microphoneOpenings; }
    int tapOpenings() const { return m_tapOpenings; }
    QList<TapRequest> tapRequests() const;

private:
    class Open;
    friend class Open;
    bool push(bool call, const std::vector<float> &block);

    mutable QMutex m_mutex;
    QList<Process> m_processes;
    std::optional<Device> m_defaultInput;
    double m_tapRate = 48000;
    int m_microphoneStatus = 0;
    int m_tapStatus = 0;
    int m_microphoneOpenings = 0;
    int m_tapOpenings = 0;
    QList<TapRequest> m_tapRequests;
    Open *m_microphone = nullptr;
    Open *m_tap = nullptr;
};
