#pragma once
// A one-line text that turns into a field when clicked, over InlineEditModel:
// the label keeps the view's size while the field lies over it, edits reach
// the owner as they are typed (`changed`), Return and a loss of focus close
// the field, and Escape gives the owner the value from before (the Escape
// goes no further, so the page behind it stays).

#include <QFont>
#include <QWidget>

class InlineEditModel;
class QLabel;
class QLineEdit;

class InlineEditableText : public QWidget {
    Q_OBJECT
public:
    InlineEditableText(const QString &text, const QFont &font, const QColor &colour, bool isEditable,
                       QWidget *parent = nullptr);

    // The owner passes its stored value back here.
    void setText(const QString &text);
    InlineEditModel &model() const { return *m_model; }
    QLabel *label() const { return m_label; }
    QLineEdit *field() const { return m_field; }

Q_SIGNALS:
    void changed(const QString &value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    InlineEditModel *m_model;
    QLabel *m_label;
    QLineEdit *m_field;
};
