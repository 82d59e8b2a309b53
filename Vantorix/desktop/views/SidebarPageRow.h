#pragma once
// One row of the sidebar's lists: the page's symbol, its title, and at its trailing edge
// the blue capsule while selected, else an optional hint (the key that opens
// the page). A selected row has a faint fill; rows have no hover effect and
// look the same pressed.

#include "settings/views/PageRowButton.h"

class SidebarPageRow : public PageRowButton {
    Q_OBJECT
public:
    // symbol: a system symbol name ("house.fill"); empty draws none.
    SidebarPageRow(const QString &title, const QString &hint, QWidget *parent = nullptr,
                   const QString &symbol = QString());

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString hint() const { return m_hint; }
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
    QString m_symbol;
    bool m_selected = false;
};
