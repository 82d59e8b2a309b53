#pragma once
// A button that draws only its label: the sign-in button face (primary or
// secondary), the black face of "Continue with Apple", a plain text link, or
// the small round close button.

#include <QAbstractButton>

class GlassButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { Primary, Secondary, Black, Link, Close };

    GlassButton(const QString &text, Style style, int height, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    // The face's opacity (the e-mail steps dim a button that cannot be used yet).
    void setFaceOpacity(double opacity);
    Style style() const { return m_style; }
    QSize sizeHint() const override;
    // A link is never narrower than its whole text.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QString m_symbol;
    int m_height;
    double m_opacity = 1.0;
};
