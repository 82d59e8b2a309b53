#pragma once
// The word-limit editor of one Auto Enter destination, read like a sentence:
// "up to ‹15› words". The mode word flips between "at least" and "up to"; the
// value steps through the ladder by dragging sideways, scrolling, or the
// accessibility increment and decrement. Every change goes straight into the
// shared settings (and is saved), so all editors of one key agree.

#include "insertion/AutoEnterWordLimitSteps.h"

#include <QObject>
#include <QString>

#include <optional>

class AppSettings;

class WordLimitEditorModel : public QObject {
    Q_OBJECT
public:
    WordLimitEditorModel(AppSettings &settings, QString key, QObject *parent = nullptr);

    const QString &key() const { return m_key; }
    std::optional<AutoEnterWordLimit> limit() const;
    int stepIndex() const { return autoenter::stepIndex(limit()); }
    bool isDragging() const { return m_dragBase.has_value(); }

    QString modeText() const; // "at least" / "up to"
    QString modeToolTip() const;
    QString valueText() const; // "15" / "no limit"
    QString trailingText() const; // "word" / "words" / "" without a limit
    QString accessibilityValue() const { return autoenter::accessibilityValueText(limit()); }

    void setStepIndex(int index);
    void toggleMode();
    void increment() { setStepIndex(stepIndex() + 1); }
    void decrement() { setStepIndex(stepIndex() - 1); }
    // A drag over the value: begun, moved by dx points from where it began, ended.
    void beginDrag();
    void dragTo(double dx);
    void endDrag();
    // One scroll event over the value.
    void scroll(double delta, bool precise, bool gestureEnded);

Q_SIGNALS:
    void changed();

private:
    AppSettings &m_settings;
    QString m_key;
    std::optional<int> m_dragBase;
    autoenter::ScrollSteps m_scroll;
};
