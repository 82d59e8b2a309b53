#pragma once
// A page's search box: it rests as a magnifying-glass button in the page
// header and expands into a field when clicked or on Ctrl+F. The page owns the
// query; the field stays open while the query is not empty. Escape in the
// field and the close button empty the query and collapse it (the Escape goes
// no further, so the page behind it stays).

#include <QString>
#include <QWidget>

class HeaderIconButton;
class QLineEdit;
class QShortcut;
class QToolButton;

class SearchIconField : public QWidget {
    Q_OBJECT
public:
    SearchIconField(const QString &prompt, double width, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The page's query; a non-empty query keeps the field open.
    void setText(const QString &text);
    bool isOpen() const { return m_open; }
    bool isExpanded() const { return m_open || !m_text.isEmpty(); }
    bool hasFieldFocus() const;
    // The outline's colour: accent at 0.6 while the field has focus, else primary at 0.12.
    QColor outlineColour() const;

    void open();
    void close();

    HeaderIconButton *button() const { return m_button; }
    QLineEdit *field() const { return m_field; }
    QToolButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void apply();

    QString m_prompt;
    double m_width;
    QString m_text;
    bool m_open = false;
    HeaderIconButton *m_button;
    QWidget *m_expanded;
    QLineEdit *m_field;
    QToolButton *m_close;
    QShortcut *m_find;
};
