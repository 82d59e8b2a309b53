#pragma once
// One playbook in the page's list: its icon, name, description line, the
// rename and delete buttons shown while the pointer is over it, the example
// count, the activity caption and a chevron. A click opens it; the context
// menu offers rename, edit details and delete.

#include "api/PlaybookRecords.h"

#include <QWidget>
#include <optional>

class QLabel;
class RowIconButton;

class PlaybookRow : public QWidget {
    Q_OBJECT
public:
    PlaybookRow(const VantorixPlaybook &playbook, const QString &symbol, const QString &countText,
                const std::optional<QString> &caption, QWidget *parent = nullptr);

    const VantorixPlaybook &playbook() const { return m_playbook; }
    const QString &symbol() const { return m_symbol; }
    bool isHovered() const { return m_hovered; }
    QLabel *countLabel() const { return m_count; }
    QLabel *captionLabel() const { return m_caption; }
    RowIconButton *renameButton() const { return m_rename; }
    RowIconButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void openRequested();
    void renameRequested();
    void editDetailsRequested();
    void deleteRequested();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovered(bool hovered);

    VantorixPlaybook m_playbook;
    QString m_symbol;
    bool m_hovered = false;
    QWidget *m_actions;
    RowIconButton *m_rename;
    RowIconButton *m_delete;
    QLabel *m_count;
    QLabel *m_caption;
};
