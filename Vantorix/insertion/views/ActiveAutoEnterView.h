#pragma once
// The Auto Enter row of the popover for the application in front before (its
// icon with its site's icon badged, its site or name, "Auto Enter", a switch, or in a browser with a known
// site the choice Off / This domain / Entire browser) and, below, the word
// limit of the chosen destination, dimmed and disabled while it is off.

#include <QWidget>

#include <optional>

class ActiveAutoEnterRowModel;
class AppSettings;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class SiteBadgedIcon;
class SiteFavicon;
class WordLimitRow;

class ActiveAutoEnterView : public QWidget {
    Q_OBJECT
public:
    // favicons: the shared site icons (none: no site badge).
    ActiveAutoEnterView(ActiveAutoEnterRowModel &model, AppSettings &settings, SiteFavicon *favicons = nullptr,
                        QWidget *parent = nullptr);

    ActiveAutoEnterRowModel &model() const { return m_model; }
    WordLimitRow *limitRow() const { return m_limitRow; }
    // The choices: the switch (no site) or the three segments (with a site).
    QList<QAbstractButton *> choices() const { return m_choices; }
    // The application's name or the site's host, shown whole.
    QLabel *titleLabel() const { return m_title; }
    // The application's icon with the site badged; none without an icon.
    SiteBadgedIcon *icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    void sync();

    ActiveAutoEnterRowModel &m_model;
    AppSettings &m_settings;
    SiteFavicon *m_favicons;
    SiteBadgedIcon *m_icon = nullptr;
    QVBoxLayout *m_layout;
    QList<QAbstractButton *> m_choices;
    QLabel *m_title = nullptr;
    WordLimitRow *m_limitRow = nullptr;
    std::optional<QString> m_limitKey;
    bool m_built = false;
    bool m_builtWithSite = false;
    QString m_builtTitle;
};
