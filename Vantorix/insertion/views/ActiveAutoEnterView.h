#pragma once
// The Auto Enter row of the popover for the application in front before (its
// icon, its site or name, "Auto Enter", a switch, or in a browser with a known
// site the choice Off / This domain / Entire browser) and, below, the word
// limit of the chosen destination, dimmed and disabled while it is off.

#include <QWidget>

#include <optional>

class ActiveAutoEnterRowModel;
class AppSettings;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class WordLimitRow;

class ActiveAutoEnterView : public QWidget {
    Q_OBJECT
public:
    ActiveAutoEnterView(ActiveAutoEnterRowModel &model, AppSettings &settings, QWidget *parent = nullptr);

    ActiveAutoEnterRowModel &model() const { return m_model; }
    WordLimitRow *limitRow() const { return m_limitRow; }
    // The choices: the switch (no site) or the three segments (with a site).
    QList<QAbstractButton *> choices() const { return m_choices; }
    // The application's name or the site's host, shown whole.
    QLabel *titleLabel() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    void sync();

    ActiveAutoEnterRowModel &m_model;
    AppSettings &m_settings;
    QVBoxLayout *m_layout;
    QList<QAbstractButton *> m_choices;
    QLabel *m_title = nullptr;
    WordLimitRow *m_limitRow = nullptr;
    std::optional<QString> m_limitKey;
    bool m_built = false;
    bool m_builtWithSite = false;
    QString m_builtTitle;
};
