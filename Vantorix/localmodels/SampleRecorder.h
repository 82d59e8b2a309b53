#pragma once
// Records the benchmark's voice sample from the microphone into a file.

#include <QString>

#include <QCoroTask>

class SampleRecorder {
public:
    virtual ~SampleRecorder() = default;
    // Starts recording for `path`; empty on success, else why it cannot.
    virtual QString start(const QString &path) = 0;
    // Ends the recording and writes the file away from the GUI thread; the
    // file's path once it is written (an earlier file there is replaced only
    // now), else empty.
    virtual QCoro::Task<QString> stop() = 0;
    // Ends the recording without writing anything.
    virtual void discard() = 0;
};

// Where the program has no microphone.
class NoSampleRecorder : public SampleRecorder {
public:
    QString start(const QString &) override { return QStringLiteral("No microphone."); }
    QCoro::Task<QString> stop() override { co_return QString(); }
    void discard() override {}
};
