#pragma once
// The published state of the current take: recording, waiting for its text,
// the microphone's level, the text so far, an active recording, and whether
// the last chat answer asked for functions. The parts of the view model write
// it; everything else reads it through the view model.

#include <QObject>
#include <QString>

class TakeStatus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isRecording() const { return m_isRecording; }
    bool isTranscribing() const { return m_isTranscribing; }
    float audioLevel() const { return m_audioLevel; }
    QString transcriptionText() const { return m_transcriptionText; }
    bool isActiveRecordingMode() const { return m_isActiveRecordingMode; }
    bool hasFunctionCalls() const { return m_hasFunctionCalls; }

    void setIsRecording(bool value) { publish(m_isRecording, value, &TakeStatus::isRecordingChanged); }
    void setIsTranscribing(bool value) { publish(m_isTranscribing, value, &TakeStatus::isTranscribingChanged); }
    void setAudioLevel(float value) { publish(m_audioLevel, value, &TakeStatus::audioLevelChanged); }
    void setTranscriptionText(const QString &value)
    {
        publish(m_transcriptionText, value, &TakeStatus::transcriptionTextChanged);
    }
    void setIsActiveRecordingMode(bool value)
    {
        publish(m_isActiveRecordingMode, value, &TakeStatus::isActiveRecordingModeChanged);
    }
    void setHasFunctionCalls(bool value) { publish(m_hasFunctionCalls, value, &TakeStatus::hasFunctionCallsChanged); }

Q_SIGNALS:
    void isRecordingChanged();
    void isTranscribingChanged();
    void audioLevelChanged();
    void transcriptionTextChanged();
    void isActiveRecordingModeChanged();
    void hasFunctionCallsChanged();

private:
    template<class T>
    void publish(T &field, const T &value, void (TakeStatus::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }

    bool m_isRecording = false;
    bool m_isTranscribing = false;
    float m_audioLevel = 0;
    QString m_transcriptionText;
    bool m_isActiveRecordingMode = false;
    bool m_hasFunctionCalls = false;
};
