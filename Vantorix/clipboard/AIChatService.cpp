#include "clipboard/AIChatService.h"

#include "clipboard/core/ClipboardSettings.h"

#include "api/APIService.h"
#include "api/EventStreamLines.h"
#include "api/NetworkAccess.h"
#include "foundation/FileLog.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/KeySender.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/PointerClicks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>

namespace {

// The type clipboard histories skip: the pieces never become rows.
const QString kAskAITransientType = QStringLiteral("org.nspasteboard.TransientType");

bool askAIIsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

struct AIChatService::Request {
    QNetworkReply *reply = nullptr;
    quint64 generation = 0;
    EventStreamLines lines;
    int status = 0; // 0 until the headers came
    QByteArray errorBody; // a refusal's or error's body, bounded
    std::function<void()> completion;
};

AIChatService::AIChatService(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_network(m_s.network ? m_s.network : newNetworkAccessManager(this))
{}

AIChatService::~AIChatService()
{
    // The request ends with its service; nobody waits for its completion now.
    if (Request *r = m_request) {
        m_request = nullptr;
        QObject::disconnect(r->reply, nullptr, this, nullptr);
        r->reply->abort();
        r->reply->deleteLater();
        delete r;
    }
}

// ---- Pure parts -----------------------------------------------------------------

QByteArray AIChatService::requestBody(const QString &prompt)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), prompt}};
    const QJsonObject body{{QStringLiteral("messages"), QJsonArray{message}}, {QStringLiteral("stream"), true}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

std::optional<QString> AIChatService::pieceOfLine(const QByteArray &line)
{
    qsizetype from = 0, to = line.size();
    while (from < to && askAIIsBlank(line.at(from)))
        ++from;
    while (to > from && askAIIsBlank(line.at(to - 1)))
        --to;
    const QByteArray trimmed = line.mid(from, to - from);
    static const QByteArray prefix = QByteArrayLiteral("data: ");
    if (!trimmed.startsWith(prefix) || trimmed == QByteArrayLiteral("data: [DONE]"))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(trimmed.mid(prefix.size()), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue choices = doc.object().value(QStringLiteral("choices"));
    if (!choices.isArray() || choices.toArray().isEmpty())
        return std::nullopt;
    const QJsonValue delta = choices.toArray().first().toObject().value(QStringLiteral("delta"));
    if (!delta.isObject())
        return std::nullopt;
    const QJsonValue content = delta.toObject().value(QStringLiteral("content"));
    if (!content.isString() || content.toString().isEmpty())
        return std::nullopt;
    return content.toString();
}

QString AIChatService::rateLimitMessage(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue error = doc.isObject() ? doc.object().value(QStringLiteral("error")) : QJsonValue();
    return error.isString() ? error.toString() : defaultRateLimitMessage();
}

namespace {

// The text an answer outside 200–299 shows: the body's "error", else the status.
QString askAIServerError(int status, const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue error = doc.isObject() ? doc.object().value(QStringLiteral("error")) : QJsonValue();
    if (error.isString() && !error.toString().trimmed().isEmpty())
        return error.toString();
    return QStringLiteral("Server error (%1)").arg(status);
}

} // namespace

QString AIChatService::clipboardDeviceID()
{
    const QString kept = settings::read(m_s.settings, clipboardsettings::kAskAIDeviceID);
    if (!kept.isEmpty())
        return kept;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    settings::write(m_s.settings, clipboardsettings::kAskAIDeviceID, made);
    return made;
}

// ---- Published state --------------------------------------------------------------

void AIChatService::setStreaming(bool on)
{
    if (m_streaming == on)
        return;
    m_streaming = on;
    Q_EMIT isStreamingChanged();
}

void AIChatService::setStreamedText(const QString &text)
{
    if (m_streamedText == text)
        return;
    m_streamedText = text;
    Q_EMIT streamedTextChanged();
}

void AIChatService::setRateLimitError(const QString &text)
{
    if (m_rateLimitError == text)
        return;
    m_rateLimitError = text;
    Q_EMIT rateLimitErrorChanged();
}

void AIChatService::setError(const QString &text)
{
    if (m_error == text)
        return;
    m_error = text;
    Q_EMIT errorChanged();
}

// ---- The request ------------------------------------------------------------------

void AIChatService::prepareForStream()
{
    dropUntyped();
    setStreaming(true);
    setError({});
    setStreamedText({});
    setRateLimitError({});
}

void AIChatService::send(const QString &prompt, std::optional<RunningApplication> target,
                         std::function<void()> completion)
{
    cancel();
    // A new answer: untyped pieces of the last one are gone, the first piece
    // clicks again, and it goes to the application asked from (none: to the
    // clipboard).
    dropUntyped();
    m_firstPiece = true;
    m_stopped = false;
    m_target = std::move(target);
    setStreaming(true);
    setError({});
    setStreamedText({});
    if (m_lastPrompt != prompt) {
        m_lastPrompt = prompt;
        Q_EMIT lastPromptChanged();
    }

    const QUrl url(m_s.endpoint ? m_s.endpoint() : QString(), QUrl::StrictMode);
    if (!APIService::isAllowedOrigin(url)) {
        fail(QStringLiteral("Invalid URL"), std::move(completion));
        return;
    }
    QNetworkRequest request(url);
    refuseRedirects(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Device-ID", clipboardDeviceID().toLatin1());
    // A stream has no deadline of its own: 60 s without a byte ends it.
    request.setTransferTimeout(60000);

    auto *r = new Request;
    r->generation = ++m_generation;
    r->completion = std::move(completion);
    r->reply = m_network->post(request, requestBody(prompt));
    m_request = r;
    verboseLog(QStringLiteral("[AIChatService] question sent (%1 characters)").arg(prompt.size()));
    connect(r->reply, &QNetworkReply::readyRead, this, [this, r] { readMore(r); });
    connect(r->reply, &QNetworkReply::finished, this, [this, r] { finished(r); });
}

void AIChatService::fail(const QString &message, std::function<void()> completion)
{
    setError(message);
    setStreaming(false);
    if (completion)
        completion();
}

void AIChatService::cancel()
{
    ++m_generation;
    dropUntyped();
    Request *r = m_request;
    if (!r) {
        setStreaming(false);
        return;
    }
    m_request = nullptr;
    QObject::disconnect(r->reply, nullptr, this, nullptr);
    r->reply->abort();
    r->reply->deleteLater();
    std::function<void()> completion = std::move(r->completion);
    delete r;
    verboseLog(QStringLiteral("[AIChatService] answer cancelled"));
    endRequest();
    if (completion)
        completion();
}

void AIChatService::readMore(Request *r)
{
    if (r != m_request || r->generation != m_generation)
        return;
    if (r->status == 0)
        r->status = r->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = r->reply->readAll();
    if (r->status < 200 || r->status > 299) {
        // A refusal or an error: its body is its message, nothing is typed.
        r->errorBody += bytes.left(kMaxErrorBodyBytes - r->errorBody.size());
        return;
    }
    r->lines.append(bytes);
    takeLines(r);
}

void AIChatService::takeLines(Request *r)
{
    while (std::optional<QByteArray> line = r->lines.takeLine()) {
        if (std::optional<QString> piece = pieceOfLine(*line))
            handlePiece(*piece);
    }
}

void AIChatService::finished(Request *r)
{
    const bool current = r == m_request && r->generation == m_generation;
    std::function<void()> completion = std::move(r->completion);
    if (current) {
        readMore(r);
        m_request = nullptr;
        const int status = r->status ? r->status
                                     : r->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 429) {
            setRateLimitError(rateLimitMessage(r->errorBody));
            verboseLog(QStringLiteral("[AIChatService] refused: usage limit"));
        } else if (status != 0 && (status < 200 || status > 299)) {
            setError(askAIServerError(status, r->errorBody));
            verboseLog(QStringLiteral("[AIChatService] answer failed with status %1").arg(status));
        } else {
            // The last line may lack its line feed.
            r->lines.finish();
            takeLines(r);
            if (r->reply->error() != QNetworkReply::NoError) {
                setError(status == 0 ? QStringLiteral("Could not reach the service (%1)").arg(r->reply->errorString())
                                     : QStringLiteral("The answer broke off (%1)").arg(r->reply->errorString()));
                verboseLog(QStringLiteral("[AIChatService] answer ended: %1").arg(r->reply->errorString()));
            }
        }
    }
    QObject::disconnect(r->reply, nullptr, this, nullptr);
    r->reply->deleteLater();
    delete r;
    if (current)
        endRequest();
    if (completion)
        completion();
}

void AIChatService::endRequest()
{
    setStreaming(false);
    if (m_stopped) {
        stopTyping();
        return;
    }
    if (!m_pasting && m_pending.isEmpty())
        maybeRestoreClipboard();
}

// ---- Typing -----------------------------------------------------------------------

void AIChatService::dropUntyped()
{
    m_pending.clear();
}

void AIChatService::handlePiece(const QString &piece)
{
    setStreamedText(m_streamedText + piece);
    if (m_stopped)
        return;
    m_pending << piece;
    typeNext();
}

bool AIChatService::targetIsInFront() const
{
    if (!m_target)
        return false;
    const std::optional<RunningApplication> front = m_s.frontmost.frontmost();
    return front && front->pid == m_target->pid;
}

void AIChatService::typeNext()
{
    if (m_pasting || m_pending.isEmpty() || m_stopped)
        return;
    const QString piece = m_pending.takeFirst();
    const bool first = m_firstPiece;
    m_firstPiece = false;
    m_pasting = true;
    if (m_restoreTimer) {
        m_s.scheduler.cancel(m_restoreTimer);
        m_restoreTimer = 0;
    }
    const quint64 generation = m_generation;
    if (!first) {
        writePiece(piece);
        m_s.scheduler.schedule(kWriteToPasteMs, this,
                               [this, piece, generation] { pastePiece(piece, generation, kPasteToNextMs); });
        return;
    }
    if (!targetIsInFront()) {
        m_pasting = false;
        stopTyping();
        return;
    }
    // The click puts the caret where the user points, but only inside the
    // application the answer is for.
    const std::optional<PointerClicks::UnderPointer> under = m_s.pointer.underPointer();
    if (under && under->pid != 0 && under->pid == m_target->pid)
        m_s.pointer.clickLeft();
    else
        verboseLog(QStringLiteral("[AIChatService] no click: the pointer is not over the application asked from"));
    m_s.scheduler.schedule(kFirstClickToWriteMs, this, [this, piece, generation] {
        writePiece(piece);
        m_s.scheduler.schedule(kFirstWriteToPasteMs, this,
                               [this, piece, generation] { pastePiece(piece, generation, kFirstPasteToNextMs); });
    });
}

void AIChatService::writePiece(const QString &piece)
{
    // The user's own clipboard text is kept once, before the first of our
    // writes that replaces it.
    if (!m_ourChange || m_s.pasteboard.changeCount() != *m_ourChange)
        m_earlierText = m_s.pasteboard.plainText();
    PasteboardContent content;
    content.text = piece;
    content.data.insert(QString::fromLatin1(Pasteboard::typedTextMarker), QByteArrayLiteral("1"));
    content.data.insert(kAskAITransientType, QByteArray());
    m_s.pasteboard.write(content);
    m_ourChange = m_s.pasteboard.changeCount();
}

void AIChatService::pastePiece(const QString &piece, quint64 generation, int waitAfterMs)
{
    // A piece of an answer that was cancelled or replaced is still finished,
    // into the application it was meant for only.
    if (!targetIsInFront()) {
        verboseLog(QStringLiteral("[AIChatService] typing stopped: the application asked from is not in front"));
        m_pasting = false;
        if (generation == m_generation)
            stopTyping();
        else
            typeNext();
        return;
    }
    const bool shift = m_s.pastesWithShift && m_target && m_s.pastesWithShift(*m_target);
    m_s.keys.press(shift ? KeySender::Key::TerminalPaste : KeySender::Key::Paste);
    Q_EMIT piecePasted(piece);
    m_s.scheduler.schedule(waitAfterMs, this, [this] { pieceDone(); });
}

void AIChatService::pieceDone()
{
    m_pasting = false;
    if (!m_pending.isEmpty()) {
        typeNext();
        return;
    }
    if (!m_streaming)
        maybeRestoreClipboard();
}

void AIChatService::stopTyping()
{
    m_stopped = true;
    m_pending.clear();
    if (m_streaming || m_pasting)
        return; // the whole answer is left once the request has ended
    if (m_streamedText.isEmpty())
        return;
    // Nothing of the answer is lost: it stays on the clipboard as typed text.
    m_s.pasteboard.writeTypedText(m_streamedText);
    m_earlierText.reset();
    m_ourChange.reset();
    setError(m_target ? answerOnClipboardMessage() : noTargetMessage());
    verboseLog(QStringLiteral("[AIChatService] answer left on the clipboard: %1")
                   .arg(m_target ? QStringLiteral("%1 is not in front").arg(m_target->name)
                                 : QStringLiteral("no application to type into")));
}

void AIChatService::maybeRestoreClipboard()
{
    if (!m_earlierText || !m_ourChange || m_restoreTimer)
        return;
    m_restoreTimer = m_s.scheduler.schedule(kRestoreClipboardMs, this, [this] {
        m_restoreTimer = 0;
        if (m_streaming || m_pasting || !m_pending.isEmpty() || !m_earlierText || !m_ourChange)
            return;
        // Only while the clipboard still holds our last piece: a copy the
        // user made since stays.
        if (m_s.pasteboard.changeCount() == *m_ourChange) {
            PasteboardContent content;
            content.text = *m_earlierText;
            content.data.insert(kAskAITransientType, QByteArray());
            m_s.pasteboard.write(content);
        }
        m_earlierText.reset();
        m_ourChange.reset();
    });
}

#include "moc_AIChatService.cpp"
