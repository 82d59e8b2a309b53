#include "pages/WorkflowBrowserPolicy.h"

#include <QHostAddress>
#include <QStringList>

namespace workflowpolicy {

QString accountPart(const std::optional<QString> &email)
{
    const QString trimmed = email ? email->trimmed().toLower() : QString();
    return trimmed.isEmpty() ? QStringLiteral("guest") : trimmed;
}

QUuid storeIdentifier(const QString &stored)
{
    const QUuid parsed = QUuid::fromString(stored);
    return parsed.isNull() || stored.size() != 36 ? QUuid::createUuid() : parsed;
}

QString originText(const QUrl &origin)
{
    QUrl bare;
    bare.setScheme(origin.scheme());
    bare.setHost(origin.host());
    bare.setPort(origin.port());
    QString text = bare.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QUrl workflowsUrl(const QUrl &origin)
{
    QUrl url = origin;
    url.setPath(QString::fromLatin1(kWorkflowsPath));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

bool isLoopback(const QUrl &url)
{
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

namespace {

// A web address the editor may show: the origin in use, and plain http only
// when that origin is the loopback one.
bool isEditorAddress(const QUrl &url, const QUrl &origin)
{
    if (!sameOrigin(url, origin))
        return false;
    return url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && isLoopback(url));
}

bool mayOpenInBrowser(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && isLoopback(url));
}

} // namespace

bool isRefusedOutside(const QUrl &url)
{
    static const QStringList refused{QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("data"),
                                     QStringLiteral("vantorix"), QStringLiteral("vantorix-auth")};
    return url.scheme().isEmpty() || refused.contains(url.scheme().toLower());
}

Navigation navigation(const QUrl &url, bool clickedLink, const QUrl &)
{
    if (!url.isValid() || url.isEmpty())
        return Navigation::Drop;
    const QString scheme = url.scheme();
    // Every web address opens inside the editor, whatever its host.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("about")
        || scheme == QLatin1String("blob"))
        return Navigation::Allow;
    if (!clickedLink || isRefusedOutside(url))
        return Navigation::Drop;
    return Navigation::OpenWithSystem;
}

bool mayHandOutside(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        return mayOpenInBrowser(url);
    return !isRefusedOutside(url);
}

WindowOpening windowOpening(const QUrl &url, const QUrl &origin)
{
    if (!url.isValid() || url.isEmpty())
        return WindowOpening::Drop;
    if (isEditorAddress(url, origin))
        return WindowOpening::LoadInEditor;
    return mayOpenInBrowser(url) ? WindowOpening::OpenInBrowser : WindowOpening::Drop;
}

bool leadsOnToWorkflows(const QUrl &url, const QUrl &origin)
{
    if (url.host().compare(origin.host(), Qt::CaseInsensitive) != 0)
        return false;
    const QString path = url.path();
    return path == QLatin1String("/vantorix/dashboard") || path == QLatin1String("/vantorix/dashboard/");
}

QString sidebarScript(const QUrl &origin)
{
    QString quoted = originText(origin);
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QStringLiteral(
               "(function () {\n"
               "  if (location.origin !== '%1') return;\n"
               "  var style = document.createElement('style');\n"
               "  style.textContent = '.vantorix-workspace > aside { display: none !important; } "
               ".vantorix-workspace > main { width: 100%; min-width: 0; }';\n"
               "  var add = function () { (document.head || document.documentElement).appendChild(style); };\n"
               "  if (document.documentElement) add();\n"
               "  else document.addEventListener('DOMContentLoaded', add, { once: true });\n"
               "})();\n")
        .arg(quoted);
}

} // namespace workflowpolicy
