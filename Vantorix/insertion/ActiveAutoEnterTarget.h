#pragma once
// The application that was in front before the tray popover opened (never
// this program), and, when it is a web browser, the site of its focused page:
// what the Auto Enter row of the popover is about. It changes only through
// refresh(), which the shell calls at launch and whenever the popover opens.

#include "platform/FrontmostApplication.h"
#include "platform/desktop/Accessibility.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

class ActiveAutoEnterTarget : public QObject {
    Q_OBJECT
public:
    struct Services {
        FrontmostApplication &applications;
        Accessibility &accessibility;
        qint64 ownPid = 0;
    };

    explicit ActiveAutoEnterTarget(Services services, QObject *parent = nullptr);

    const std::optional<RunningApplication> &app() const { return m_app; }
    const std::optional<QString> &site() const { return m_site; }

    // Re-reads the frontmost application; its site follows when the page has been read.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> readSite(RunningApplication app, quint64 generation);
    void set(std::optional<RunningApplication> app, std::optional<QString> site);

    Services m_s;
    std::optional<RunningApplication> m_app;
    std::optional<QString> m_site;
    quint64 m_generation = 0;
};
