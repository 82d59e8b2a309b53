#pragma once
// One symbol of the icon picker: a 32 by 32 tile, tinted when it is the
// chosen one; its tooltip and accessible name are the choice's name.

#include "playbooks/PlaybookIconStore.h"

#include <QAbstractButton>

class PlaybookIconCell : public QAbstractButton {
    Q_OBJECT
public:
    PlaybookIconCell(PlaybookIconStore::Choice choice, bool isOn, QWidget *parent = nullptr);
    const PlaybookIconStore::Choice &choice() const { return m_choice; }
    bool isOn() const { return m_isOn; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PlaybookIconStore::Choice m_choice;
    bool m_isOn;
    bool m_hovered = false;
};
