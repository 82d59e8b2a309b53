#pragma once
// A playbook's icon as a tile that opens the icon picker below it; a pick
// reports the symbol and closes the picker. The button stores nothing.

#include <QAbstractButton>
#include <QPointer>

class PlaybookIconPicker;

class PlaybookIconButton : public QAbstractButton {
    Q_OBJECT
public:
    PlaybookIconButton(const QString &symbol, int size, QWidget *parent = nullptr);
    const QString &symbol() const { return m_symbol; }
    // The open picker's window, if any.
    QWidget *pickerWindow() const { return m_popup; }
    void openPicker();
    QSize sizeHint() const override { return {m_size, m_size}; }

Q_SIGNALS:
    void picked(const QString &symbol);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_size;
    bool m_hovered = false;
    QPointer<QWidget> m_popup;
};
