#pragma once
// The typing speed test's card on the analytics page: the sentence, the
// field the user types into, the count-down, and at the end the words a
// minute, the words, "Try again" and how the result was saved. It paints
// TypingSpeedTestModel, which it owns; closing the card discards the test.

#include <QFrame>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TypingSpeedTestModel;

class TypingSpeedTestCard : public QFrame {
    Q_OBJECT
public:
    // Takes the model (made for this card).
    explicit TypingSpeedTestCard(TypingSpeedTestModel *model, QWidget *parent = nullptr);

private:
    void refresh();

    TypingSpeedTestModel *m_model;
    QLabel *m_timer = nullptr;
    QLabel *m_prompt = nullptr;
    QPlainTextEdit *m_input = nullptr;
    QWidget *m_result = nullptr;
    QLabel *m_wpm = nullptr;
    QLabel *m_words = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_status = nullptr;
};
