#pragma once
// The record page: dictation into the window itself when there is no text box
// to type into. It holds nothing of its own; every face follows the dictation
// view model (recording, transcribing, the status line, the last take's text),
// and its buttons start or stop an ordinary transcription take, copy the text,
// or hand it to the paste into the application the user was last in.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class ContentViewModel;

class RecordPageModel : public QObject {
    Q_OBJECT
public:
    struct Sources {
        // Puts the text on the clipboard as plain text, replacing what was there.
        std::function<void(const QString &text)> copy;
        // Types the text into the field the user was last in, in another
        // application; the outcome is the view model's toast.
        std::function<void(const QString &text)> pasteIntoLastApp;
    };

    RecordPageModel(ContentViewModel &viewModel, Sources sources, QObject *parent = nullptr);

    bool isRecording() const;
    bool isTranscribing() const;
    // "waveform" while recording, else "mic".
    QString symbol() const;
    QString title() const;
    QString line() const;
    QString buttonText() const;
    QString buttonSymbol() const;
    bool buttonEnabled() const { return !isTranscribing(); }
    // The view model's own words under the button; empty: none shown.
    QString statusLine() const;
    // The last take's text; the result card shows while it is not empty.
    QString resultText() const;
    bool showsResult() const { return !resultText().isEmpty(); }

    // The main button: stops a running take (wherever it started), else
    // starts a plain transcription take.
    void toggleRecording();
    void copyTranscript();
    void pasteTranscript();

Q_SIGNALS:
    void changed();

private:
    QPointer<ContentViewModel> m_viewModel;
    Sources m_sources;
};
