#pragma once
// The history panel's key hints: each hint is its keys drawn as small caps
// (a rounded outline around each key's name) followed by what they do.

#include <QFont>
#include <QStringList>
#include <QWidget>

class KeyHintsView : public QWidget {
    Q_OBJECT
    // What it paints, for a check that finds painted texts cut.
    Q_PROPERTY(QString paintedText READ text CONSTANT)
public:
    struct Hint {
        QStringList keys;
        QString label;
    };

    explicit KeyHintsView(QList<Hint> hints, QWidget *parent = nullptr);

    // The hints as one line of text ("↑↓ Navigate  Enter Paste"), for tests
    // and screen readers.
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont capFont() const;
    QFont labelFont() const;
    int capWidth(const QString &key) const;

    QList<Hint> m_hints;
};
