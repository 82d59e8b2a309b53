#pragma once
// One call recording file: two channels (the microphone first, the call
// second) of 16 kHz AAC in ADTS framing. framesWritten() / 16000 is its length.

#include <QString>

#include <memory>
#include <vector>

class AdtsAacWriter;

class CallRecordingFile {
public:
    static constexpr int kRate = 16000;

    // None, with the reason, when the file cannot be made (it replaces one there).
    static std::unique_ptr<CallRecordingFile> create(const QString &path, QString *error);
    ~CallRecordingFile();

    // Appends the first min(sizes) frames; false with the reason when the
    // file cannot be written (framesWritten() then stays).
    bool write(const std::vector<float> &microphone, const std::vector<float> &call, QString *error);
    // Ends the file (the encoder's last frames); later writes do nothing.
    void close();
    long long framesWritten() const { return m_frames; }
    QString path() const { return m_path; }

private:
    CallRecordingFile() = default;
    std::unique_ptr<AdtsAacWriter> m_writer;
    QString m_path;
    long long m_frames = 0;
};
