#pragma once
#include "platform/desktop/PasteRequests.h"

#include <QAbstractNativeEventFilter>
#include <QHash>

#include <deque>

class Clock;

// The X selection requests for this program's CLIPBOARD, seen on Qt's own X
// connection (a native event filter on the main thread) before Qt's xcb
// plugin answers them: who asked, for what, and when. A refused text
// request is answered here with nothing (a SelectionNotify without a
// property) and never reaches Qt. Not available without the xcb platform.
// The server's answers to what it is first asked (the CLIPBOARD atom, the
// X-Resource extension) are read at the first request seen, not while the
// program starts.
class XcbPasteRequests : public PasteRequests, private QAbstractNativeEventFilter {
public:
    explicit XcbPasteRequests(const Clock &clock);
    ~XcbPasteRequests() override;
    // Before the answers are read, whether they were asked for: the server
    // fails to name an atom only when the connection is lost, which ends Qt.
    bool isAvailable() const override { return m_connection != nullptr && m_answers != Answers::Failed; }
    // As Qt knows it (told by the X server when another client takes it).
    bool ownsClipboard() const override;
    quint64 mark() const override { return m_seen; }
    QList<Request> since(quint64 mark) const override;
    bool isFromClientOf(const Request &request, qint64 pid, quint64 window) const override;
    void refuseText(qint64 pid, quint64 window, qint64 forMs) override;

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // Reads the answers asked for at the start (once); false when the
    // server gave none.
    bool readAnswers();
    QString atomName(quint32 atom);
    qint64 clientPid(quint32 window) const;
    bool sameClient(quint64 a, quint64 b) const;

    const Clock &m_clock;
    struct xcb_connection_t *m_connection = nullptr;
    enum class Answers { Asked, Read, Failed };
    Answers m_answers = Answers::Asked;
    // The request that asks for the CLIPBOARD atom, until its answer is read.
    unsigned int m_clipboardAtomRequest = 0;
    quint32 m_clipboardAtom = 0;
    quint32 m_idMask = 0;
    bool m_hasRes = false;
    QHash<quint32, QString> m_atomNames;
    // The last requests, the oldest first; m_seen counts every one.
    std::deque<Request> m_requests;
    quint64 m_seen = 0;
    struct Refusal {
        qint64 pid = 0;
        quint64 window = 0;
        qint64 untilMs = 0;
    };
    Refusal m_refusal;
};
