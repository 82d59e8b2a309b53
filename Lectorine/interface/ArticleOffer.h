#pragma once
// The offer to read a web page's article: while the reader is active and
// offers articles, every 2 s (and when another application comes to the
// front) the browser in front is asked for its article; one is offered when
// the page was not declined and nothing else goes on (no reading, the
// selection button not shown). Reading it takes the article's text and reads
// it like a selection; declining keeps that page from being offered again
// for the rest of the run. The offer's button paints this object.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class FrontmostApplication;
class Scheduler;
class ScreenReaderSettings;

class ArticleOffer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY offerChanged)
public:
    static constexpr qint64 kCheckMs = 2000;
    static inline const QString kNoArticle = QStringLiteral("Could not get this page's article.");

    struct Found {
        QString page;
        QRectF near; // the visible part of the page, on screen
    };
    struct Roles {
        ScreenReaderSettings *settings = nullptr;
        FrontmostApplication *frontmost = nullptr;
        Scheduler *scheduler = nullptr;
        qint64 ownPid = 0;
        std::function<bool()> trusted;
        // The reader is on (not standing aside for the sibling).
        std::function<bool()> active;
        std::function<bool()> reading;
        // The selection's own button is shown (none: there is none).
        std::function<bool()> selectionButtonShown;
        // Whether an application (its desktop id or program file) is a browser.
        std::function<bool(const QString &desktopId, const QString &executable)> isBrowser;
        // The article of the browser's page, off the GUI thread.
        std::function<QCoro::Task<std::optional<Found>>(qint64 pid)> find;
        // The article's text to read (from its first visible line).
        std::function<QCoro::Task<std::optional<QString>>(qint64 pid)> articleText;
        std::function<void(const QString &text, qint64 pid)> read;
        std::function<void(const QString &text)> notice;
    };

    explicit ArticleOffer(Roles roles, QObject *parent = nullptr);
    ~ArticleOffer() override;

    // Starts or stops the checks as the reader and its setting say.
    void follow();
    void check();
    // The desktop's active window changed: checked at once when another
    // application came to the front (the offer follows the user there).
    void activeWindowChanged();
    // The selection's own button was shown or hidden: a shown one replaces
    // the offer at once.
    void selectionButtonChanged();
    // The button's read action, and its dismiss action.
    void readArticle();
    void decline();

    bool isChecking() const { return m_timerOn; }
    bool shown() const { return m_offer.has_value(); }
    QString page() const { return m_offer ? m_offer->page : QString(); }
    QRectF near() const { return m_offer ? m_offer->near : QRectF(); }

Q_SIGNALS:
    void offerChanged();

private:
    // The browser in front, when every condition for an offer holds.
    std::optional<qint64> browserInFront() const;
    QCoro::Task<void> search(qint64 pid);
    QCoro::Task<void> fetch(qint64 pid);
    void scheduleTick();
    void withdraw();

    Roles m_roles;
    bool m_timerOn = false;
    quint64 m_timer = 0;
    bool m_checking = false;
    // The application in front at the last change of the active window.
    qint64 m_frontPid = 0;
    QSet<QString> m_declined;
    std::optional<Found> m_offer;
};
