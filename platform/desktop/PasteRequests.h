#pragma once
// Who asked this program for its clipboard's content, and when: an
// application that pastes what we own on the CLIPBOARD asks us, the owner,
// for the text (an X selection request). A request for a text target from a
// window of the application in front, after its paste key was pressed, is
// what shows that it pasted; nothing asked means nothing was pasted.
//
// Implementations: memory/MemoryPasteRequests (the simulated desktop's
// requests) and linux/XcbPasteRequests (Qt's own X connection, whose events
// it sees before Qt answers them; main thread only).

#include <QList>
#include <QString>

class PasteRequests {
public:
    struct Request {
        // The window that asked, and the process of the client that made it
        // (0: not known).
        quint64 requestor = 0;
        qint64 pid = 0;
        // What it asked for ("UTF8_STRING", "TARGETS" …), and whether that
        // is the text itself rather than a question about what is on offer.
        QString target;
        bool text = false;
        // Answered with nothing (see refuseText).
        bool refused = false;
        // When it came (the monotonic clock, ms).
        qint64 atMs = 0;
    };

    virtual ~PasteRequests() = default;
    // Whether requests for our clipboard are seen at all.
    virtual bool isAvailable() const = 0;
    // Whether this program owns the clipboard now: a paste asks us only
    // then (a clipboard manager may take it over after each change).
    virtual bool ownsClipboard() const = 0;
    // A point in the stream of requests: since() answers those after it.
    virtual quint64 mark() const = 0;
    // The requests since the mark, oldest first (the last few dozen only).
    virtual QList<Request> since(quint64 mark) const = 0;
    // Whether the request came from the client that owns the window, or
    // from a client of that process.
    virtual bool isFromClientOf(const Request &request, qint64 pid, quint64 window) const = 0;
    // For the next `forMs` milliseconds, requests for the text from the
    // client of that window are answered with nothing: a paste key that
    // application takes late finds no text, once its text was typed in
    // instead. What it asks about the formats on offer is still answered.
    // A time of 0 or less lifts the refusal.
    virtual void refuseText(qint64 pid, quint64 window, qint64 forMs) = 0;
};

// A desktop whose clipboard requests are not seen (no X display).
class UnseenPasteRequests : public PasteRequests {
public:
    bool isAvailable() const override { return false; }
    bool ownsClipboard() const override { return false; }
    quint64 mark() const override { return 0; }
    QList<Request> since(quint64) const override { return {}; }
    bool isFromClientOf(const Request &, qint64, quint64) const override { return false; }
    void refuseText(qint64, quint64, qint64) override {}
};

// Whether the target names the text itself.
bool isTextTarget(const QString &target);
