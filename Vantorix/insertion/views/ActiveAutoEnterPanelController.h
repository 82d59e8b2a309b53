#pragma once
// The small panel that hangs 6 points under the tray popover while it is open,
// showing the Auto Enter row for the application in front before. It follows
// the popover when it moves or resizes; Escape in the popover or the panel,
// and a click in another window of this program, run the dismiss action
// (which closes the popover); close() takes everything down.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class ActiveAutoEnterRowModel;
class AppSettings;
class SiteFavicon;

class ActiveAutoEnterPanelController : public QObject {
    Q_OBJECT
public:
    // favicons: the shared site icons (none: the row shows no site badge).
    ActiveAutoEnterPanelController(ActiveAutoEnterRowModel &model, AppSettings &settings,
                                   SiteFavicon *favicons = nullptr, QObject *parent = nullptr);
    ~ActiveAutoEnterPanelController() override;

    // anchor: the popover window; content: the view the panel is centred under.
    void show(QWidget *anchor, QWidget *content, std::function<void()> onDismiss);
    void close();
    void reposition();

    QWidget *panel() const { return m_panel; }
    bool isShown() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOurs(QWidget *window) const;

    ActiveAutoEnterRowModel &m_model;
    AppSettings &m_settings;
    QPointer<SiteFavicon> m_favicons;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_content;
    std::function<void()> m_dismiss;
    bool m_shown = false;
};
