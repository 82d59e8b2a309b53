#pragma once
// "What can I say here?": what the user can say to the application in front,
// its own menu commands grouped by top-level menu with their shortcuts, then
// the commands that work everywhere. The panel only informs; saying a phrase
// goes through the normal routing.
//
// show() publishes the heading and the built-in group at once and asks for
// the application's menus off the GUI thread; the menu groups follow when
// they are read (a reading for an earlier show() is dropped). The view
// (views/ActionsPanelView) paints the groups and follows `shown`.

#include "voicecommands/AppMenuAction.h"

#include "platform/FrontmostApplication.h"

#include <QCoroTask>

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class ActionsPanelController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRowsPerMenu = 18;

    struct Row {
        QString id; // a menu command's full path, or a built-in row's key
        QString text;
        QString hint; // the shortcut, or a note; empty: none
        bool operator==(const Row &) const = default;
    };
    struct Group {
        QString id; // "menu-" + the menu's title, or "always"
        QString title;
        QList<Row> rows;
        bool operator==(const Group &) const = default;
    };

    struct Services {
        std::function<std::optional<RunningApplication>()> frontmost;
        // The application's enabled menu commands in menu order (off the GUI thread).
        std::function<QCoro::Task<QList<AppMenuAction>>(std::optional<RunningApplication>)> menuCommands;
    };

    explicit ActionsPanelController(Services services, QObject *parent = nullptr);
    ~ActionsPanelController() override;

    QString appName() const { return m_appName; }
    QList<Group> groups() const { return m_groups; }
    bool isShown() const { return m_shown; }
    // True from show() until the application's menus are in.
    bool isReading() const { return m_reading; }

    void show();
    void hide();

    // The groups for the application's commands: one per top-level menu in
    // order of first appearance (at most 18 rows each), then the built-in group.
    static QList<Group> groupsFor(const QString &appName, const QList<AppMenuAction> &commands);
    static Group builtInGroup();

Q_SIGNALS:
    void changed();
    void shownChanged(bool shown);
    // Every show(): the panel is placed anew and brought to the front.
    void presented();

private:
    QCoro::Task<> readMenus(std::optional<RunningApplication> app, int generation);

    Services m_s;
    QString m_appName;
    QList<Group> m_groups;
    bool m_shown = false;
    bool m_reading = false;
    int m_generation = 0;
};
