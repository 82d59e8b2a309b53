#pragma once
// The preview panel's window: a frameless floating window that never takes
// the focus, with a header (the title and a close button), a divider and the
// content: the picture fitted into 420 × 420, a text file's beginning in a
// monospaced, selectable view, a file's path, or a sentence in grey.

#include "Holdwell/recentmedia/RecentMediaPreviewContent.h"

#include <QWidget>

class RecentMediaPreviewPanel : public QWidget {
    Q_OBJECT

public:
    explicit RecentMediaPreviewPanel(const RecentMediaPreviewContent &content, QWidget *parent = nullptr);

Q_SIGNALS:
    void closeClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RecentMediaPreviewContent m_content;
};
