#pragma once
// The record page: a header, the take card (the microphone or the waveform,
// "A little less typing." or "Listening", the start and stop button, the
// "Transcribing…" line and the status line), and the result card with the
// last take's text, Copy and "Paste into the app". It only shows
// RecordPageModel and passes the clicks on.

#include <QWidget>

class QLabel;
class QPushButton;
class QTextBrowser;
class RecordPageModel;

class RecordPage : public QWidget {
    Q_OBJECT
public:
    explicit RecordPage(RecordPageModel &model, QWidget *parent = nullptr);

    QPushButton *recordButton() const { return m_button; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *lineLabel() const { return m_line; }
    QLabel *transcribingLabel() const { return m_transcribing; }
    QLabel *statusLabel() const { return m_status; }
    QWidget *resultCard() const { return m_result; }
    QLabel *resultText() const { return m_text; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *pasteButton() const { return m_paste; }
    // The big symbol's name as painted now ("mic" or "waveform").
    QString symbol() const;

private:
    void refresh();

    RecordPageModel &m_model;
    QLabel *m_symbol;
    QLabel *m_title;
    QLabel *m_line;
    QPushButton *m_button;
    QLabel *m_transcribing;
    QLabel *m_status;
    QWidget *m_result;
    QLabel *m_text;
    QPushButton *m_copy;
    QPushButton *m_paste;
};
