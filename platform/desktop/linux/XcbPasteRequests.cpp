#include "platform/desktop/linux/XcbPasteRequests.h"

#include "platform/Clock.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
// How many requests are kept: a paste asks a few times (TARGETS, the text);
// clipboard managers ask at each change.
constexpr std::size_t kKeptRequests = 64;
// The longest refusal asked for: a late paste key comes within seconds.
constexpr qint64 kLongestRefusalMs = 10000;

template<typename T>
struct XcbReply {
    T *p = nullptr;
    explicit XcbReply(T *reply) : p(reply) {}
    ~XcbReply() { std::free(p); }
    XcbReply(const XcbReply &) = delete;
    XcbReply &operator=(const XcbReply &) = delete;
};
} // namespace

XcbPasteRequests::XcbPasteRequests(const Clock &clock) : m_clock(clock)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c))
        return;
    // Both questions go out now and their answers are read at the first
    // request for our clipboard: the server answers while the program goes
    // on, and nothing waits for it at the start.
    xcb_prefetch_extension_data(c, &xcb_res_id);
    static const char kClipboard[] = "CLIPBOARD";
    m_clipboardAtomRequest = xcb_intern_atom(c, 0, std::strlen(kClipboard), kClipboard).sequence;
    xcb_flush(c);
    m_connection = c;
    m_idMask = xcb_get_setup(c)->resource_id_mask;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbPasteRequests::~XcbPasteRequests()
{
    if (!m_connection || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // An answer never read is let go (Qt's connection keeps it otherwise).
    if (m_answers == Answers::Asked)
        xcb_discard_reply(m_connection, m_clipboardAtomRequest);
}

bool XcbPasteRequests::readAnswers()
{
    if (m_answers == Answers::Asked) {
        const xcb_intern_atom_cookie_t request{m_clipboardAtomRequest};
        XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(m_connection, request, nullptr));
        if (atom.p) {
            m_clipboardAtom = atom.p->atom;
            const xcb_query_extension_reply_t *res = xcb_get_extension_data(m_connection, &xcb_res_id);
            m_hasRes = res && res->present;
        }
        m_answers = atom.p ? Answers::Read : Answers::Failed;
    }
    return m_answers == Answers::Read;
}

bool XcbPasteRequests::ownsClipboard() const
{
    return isAvailable() && QGuiApplication::clipboard()->ownsClipboard();
}

QList<PasteRequests::Request> XcbPasteRequests::since(quint64 mark) const
{
    QList<Request> out;
    const quint64 first = m_seen - m_requests.size();
    for (std::size_t i = 0; i < m_requests.size(); ++i)
        if (first + i >= mark)
            out << m_requests[i];
    return out;
}

bool XcbPasteRequests::sameClient(quint64 a, quint64 b) const
{
    // A client's resources share the base the server gave its connection.
    return a != 0 && b != 0 && (a & ~quint64(m_idMask)) == (b & ~quint64(m_idMask));
}

bool XcbPasteRequests::isFromClientOf(const Request &request, qint64 pid, quint64 window) const
{
    if (request.pid != 0 && pid != 0)
        return request.pid == pid;
    return sameClient(request.requestor, window);
}

void XcbPasteRequests::refuseText(qint64 pid, quint64 window, qint64 forMs)
{
    m_refusal = Refusal{pid, window, m_clock.monotonicMs() + qBound<qint64>(0, forMs, kLongestRefusalMs)};
}

QString XcbPasteRequests::atomName(quint32 atom)
{
    const auto found = m_atomNames.constFind(atom);
    if (found != m_atomNames.cend())
        return *found;
    XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    QString name;
    if (reply.p)
        name = QString::fromLatin1(xcb_get_atom_name_name(reply.p), xcb_get_atom_name_name_length(reply.p));
    // Atoms are never freed while the server runs; the names asked for are few.
    if (m_atomNames.size() < 512)
        m_atomNames.insert(atom, name);
    return name;
}

qint64 XcbPasteRequests::clientPid(quint32 window) const
{
    if (!m_hasRes)
        return 0;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    XcbReply<xcb_res_query_client_ids_reply_t> ids(
        xcb_res_query_client_ids_reply(m_connection, xcb_res_query_client_ids(m_connection, 1, &spec), nullptr));
    if (!ids.p)
        return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.p); it.rem > 0; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
            && xcb_res_client_id_value_value_length(it.data) > 0)
            return qint64(*xcb_res_client_id_value_value(it.data));
    }
    return 0;
}

bool XcbPasteRequests::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result);
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST || !readAnswers())
        return false;
    const auto *asked = reinterpret_cast<const xcb_selection_request_event_t *>(event);
    if (asked->selection != m_clipboardAtom)
        return false;
    Request request;
    request.requestor = asked->requestor;
    request.target = atomName(asked->target);
    request.text = isTextTarget(request.target);
    request.atMs = m_clock.monotonicMs();
    // Only a request for the text is a paste; the client is asked for then.
    if (request.text)
        request.pid = clientPid(asked->requestor);
    request.refused = request.text && request.atMs < m_refusal.untilMs
        && isFromClientOf(request, m_refusal.pid, m_refusal.window);
    m_requests.push_back(request);
    ++m_seen;
    while (m_requests.size() > kKeptRequests)
        m_requests.pop_front();
    if (!request.refused)
        return false;
    // Answered with nothing: the requestor is told that the conversion
    // failed, and Qt never sees the request.
    xcb_selection_notify_event_t notify;
    std::memset(&notify, 0, sizeof(notify));
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = asked->time;
    notify.requestor = asked->requestor;
    notify.selection = asked->selection;
    notify.target = asked->target;
    notify.property = XCB_NONE;
    xcb_send_event(m_connection, 0, asked->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
    xcb_flush(m_connection);
    return true;
}
