#pragma once
// The settings page: a 260-point column with the back button ("Settings",
// Escape), the nine panes and the version, beside a scrolling column with the
// selected pane's header and sections. The pane is its model's
// (settings/pages/SettingsPageModel.h); choosing a pane makes its sections
// afresh, scrolled to the top.
//
// Escape goes to the innermost thing that takes it first (an editor, an open
// confirmation, a running deletion that holds the page); only when nothing
// inside does, the page closes.

#include "settings/SettingsPane.h"
#include "settings/pages/SettingsPageModel.h"
#include "settings/pages/views/SettingsPageContext.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class DesktopPageHeader;
class QScrollArea;
class QVBoxLayout;
class SettingsPaneRow;

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(SettingsPageContext context, QWidget *parent = nullptr);

    SettingsPageModel &model() { return *m_model; }
    SettingsPane pane() const { return m_pane; }
    void selectPane(SettingsPane pane) { m_model->selectPane(pane); }
    QWidget *paneBody() const { return m_body; }
    QScrollArea *content() const { return m_scroll; }
    SettingsPaneRow *row(SettingsPane pane) const;
    DesktopPageHeader *header() const { return m_header; }

    // A section of the shown pane that answers Escape itself (true: taken).
    void addEscapeHandler(QObject *owner, std::function<bool()> handler);
    // Escape as the page answers it.
    void escape();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Shown (Ctrl+, or the sidebar) with the keyboard elsewhere or nowhere:
    // the page takes it, so that Escape reaches it.
    void showEvent(QShowEvent *event) override;

private:
    void showPane();

    SettingsPageContext m_c;
    SettingsPageModel *m_model = nullptr;
    SettingsPane m_pane;
    QList<SettingsPaneRow *> m_rows;
    QScrollArea *m_scroll = nullptr;
    DesktopPageHeader *m_header = nullptr;
    QWidget *m_body = nullptr;
    struct EscapeHandler {
        QPointer<QObject> owner;
        std::function<bool()> handle;
    };
    QList<EscapeHandler> m_escapeHandlers;
};
