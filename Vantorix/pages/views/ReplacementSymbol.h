#pragma once
// The small symbol between a trigger and the text it is replaced with: an
// arrow, or a closed lock when the text is a secret and shown masked. Drawn
// as lines in the secondary colour, so no icon theme changes it.

#include <QWidget>

class ReplacementSymbol : public QWidget {
    Q_OBJECT
public:
    // "arrow.right" or "lock.fill".
    explicit ReplacementSymbol(const QString &systemName, QWidget *parent = nullptr);
    QString systemName() const { return m_systemName; }
    QSize sizeHint() const override { return {12, 14}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemName;
};
