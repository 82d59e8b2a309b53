#pragma once
// The popover's card with the last dictation's text (two lines at most) and a
// button that copies the whole text, confirming "Copied" for 1.4 seconds.

#include <QWidget>

class QLabel;
class QToolButton;
class Scheduler;

class LastDictationRow : public QWidget {
    Q_OBJECT
public:
    // The scheduler times the "Copied" confirmation.
    explicit LastDictationRow(Scheduler &scheduler, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The text as the card shows it: two lines at most.
    QString shownText() const;
    bool copied() const { return m_copied; }
    void copy();
    QToolButton *copyButton() const { return m_copy; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void refresh();

    Scheduler *m_scheduler;
    QString m_text;
    bool m_copied = false;
    QLabel *m_label;
    QToolButton *m_copy;
};
