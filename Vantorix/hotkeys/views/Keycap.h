#pragma once
// One key cap: a label on a softly filled, finely outlined rounded key.

#include <QWidget>

class Keycap : public QWidget {
    Q_OBJECT
public:
    Keycap(const QString &label, qreal size, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    qreal size() const { return m_size; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // At least size + 9 wide (5 on each side of the label), size + 8 high.
    static QSize capSize(const QString &label, qreal size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QFont capFont(qreal size);
    QString m_label;
    qreal m_size;
};
