#pragma once
// The "Ask AI" answer: sends the user's question to the service's chat
// endpoint as one streamed request, reads the answer's event lines and types
// each piece into the application that was in front when the question was
// sent, by the clipboard and Ctrl+V, at a fixed pace.
//
// Typing never goes anywhere else: the first piece clicks where the pointer
// is only when the window under it is that application's, and the
// application's window must be the active one right before every Ctrl+V.
// When it is not, typing stops and the whole answer is left on the
// clipboard, with a line that says so. The pieces are written with the
// marker of text this program typed and the transient type, so the
// clipboard history keeps none of them; once the last piece is in, the
// text the user had on the clipboard before is put back.
//
// Every answer carries a generation: what a cancelled or replaced request
// still delivers changes nothing of the next one. GUI thread only.

#include "clipboard/core/AskAIParts.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class KeySender;
class Pasteboard;
class PointerClicks;
class QNetworkAccessManager;
class QNetworkReply;
class UserDefaults;

class AIChatService : public QObject, public askai::Stream {
    Q_OBJECT
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)
    Q_PROPERTY(QString streamedText READ streamedText NOTIFY streamedTextChanged)
    Q_PROPERTY(QString lastPrompt READ lastPrompt NOTIFY lastPromptChanged)
    Q_PROPERTY(QString rateLimitError READ rateLimitError NOTIFY rateLimitErrorChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    struct Services {
        UserDefaults &settings; // the clipboard device id
        Scheduler &scheduler; // the typing pace
        Pasteboard &pasteboard;
        KeySender &keys;
        PointerClicks &pointer;
        FrontmostApplication &frontmost;
        // The chat endpoint's address; an address that is neither https nor
        // http to this computer is refused as "Invalid URL".
        std::function<QString()> endpoint;
        // Applications that paste with Ctrl+Shift+V (terminals).
        std::function<bool(const RunningApplication &)> pastesWithShift;
        // The program's network manager (not owned); none: one of its own.
        QNetworkAccessManager *network = nullptr;
    };

    // The message when a refusal names none.
    static QString defaultRateLimitMessage() { return QStringLiteral("Daily limit reached (10 requests/day)"); }
    // The line shown when the answer could not be typed where it was asked for.
    static QString answerOnClipboardMessage()
    {
        return QStringLiteral("The window you asked from is no longer in front; the answer is on the clipboard.");
    }
    // The line shown when no other application was in front to type into.
    static QString noTargetMessage()
    {
        return QStringLiteral("No other application was in front to type into; the answer is on the clipboard.");
    }
    // The typing pace in milliseconds: the first piece clicks, waits, writes,
    // waits, pastes and waits; every later one writes, waits, pastes and waits.
    static constexpr int kFirstClickToWriteMs = 150;
    static constexpr int kFirstWriteToPasteMs = 200;
    static constexpr int kFirstPasteToNextMs = 100;
    static constexpr int kWriteToPasteMs = 20;
    static constexpr int kPasteToNextMs = 50;
    // After the last piece the earlier clipboard text comes back this late.
    static constexpr int kRestoreClipboardMs = 500;
    // The longest refusal or error body kept.
    static constexpr qsizetype kMaxErrorBodyBytes = 64 * 1024;

    explicit AIChatService(Services services, QObject *parent = nullptr);
    ~AIChatService() override;

    // askai::Stream
    void prepareForStream() override;
    void send(const QString &prompt, std::optional<RunningApplication> target,
              std::function<void()> completion) override;
    void cancel() override;
    bool isStreaming() const override { return m_streaming; }

    QString streamedText() const { return m_streamedText; }
    QString lastPrompt() const { return m_lastPrompt; }
    // Empty: none.
    QString rateLimitError() const { return m_rateLimitError; }
    QString error() const { return m_error; }
    // The line the panel shows in red: the refusal, else the last error.
    QString refusal() const { return m_rateLimitError.isEmpty() ? m_error : m_rateLimitError; }

    // The id this feature sends as "X-Device-ID", made once and kept.
    QString clipboardDeviceID();

    // The request body of a question.
    static QByteArray requestBody(const QString &prompt);
    // The piece a line of the answer stream carries, or none.
    static std::optional<QString> pieceOfLine(const QByteArray &line);
    // The message of a refusal (status 429) body.
    static QString rateLimitMessage(const QByteArray &body);

Q_SIGNALS:
    void isStreamingChanged();
    void streamedTextChanged();
    void lastPromptChanged();
    void rateLimitErrorChanged();
    void errorChanged();
    // A piece has been pasted into the application.
    void piecePasted(const QString &piece);

private:
    struct Request;

    void setStreaming(bool on);
    void setStreamedText(const QString &text);
    void setRateLimitError(const QString &text);
    void setError(const QString &text);
    void fail(const QString &message, std::function<void()> completion);
    void readMore(Request *request);
    void takeLines(Request *request);
    void finished(Request *request);
    void endRequest();

    // Typing.
    void handlePiece(const QString &piece);
    void typeNext();
    void writePiece(const QString &piece);
    void pastePiece(const QString &piece, quint64 generation, int waitAfterMs);
    void pieceDone();
    bool targetIsInFront() const;
    void stopTyping();
    void maybeRestoreClipboard();
    void dropUntyped();

    Services m_s;
    QNetworkAccessManager *m_network;
    Request *m_request = nullptr;
    quint64 m_generation = 0; // of the current request; older answers are stale

    bool m_streaming = false;
    QString m_streamedText;
    QString m_lastPrompt;
    QString m_rateLimitError;
    QString m_error;

    // Typing state of the current answer.
    QStringList m_pending; // received, not yet typed, oldest first
    bool m_pasting = false; // a piece is being typed (also one of an earlier answer)
    bool m_firstPiece = true;
    bool m_stopped = false; // the target left the front: nothing more is typed
    std::optional<RunningApplication> m_target;
    std::optional<QString> m_earlierText; // what the clipboard held before the first piece
    std::optional<quint64> m_ourChange; // the clipboard's change count after our last write
    Scheduler::TimerId m_restoreTimer = 0;
};
