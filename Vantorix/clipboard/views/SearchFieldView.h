#pragma once
// The history panel's search box: a search symbol, a plain one-line field
// and a clear button shown only while there is text. It takes the keyboard
// focus when it comes into view and reports Return.

#include <QWidget>

class GlyphButton;
class QLineEdit;

class SearchFieldView : public QWidget {
    Q_OBJECT
public:
    explicit SearchFieldView(const QString &placeholder, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *field() const { return m_field; }
    bool isClearButtonShown() const;
    // What the clear button does.
    void clear();

Q_SIGNALS:
    void textEdited(const QString &text);
    void submitted();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateClearButton();

    QLineEdit *m_field;
    GlyphButton *m_clear;
};
