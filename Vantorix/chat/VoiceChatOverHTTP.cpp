#include "chat/VoiceChatOverHTTP.h"

#include "chat/VoiceChatForm.h"
#include "chat/VoiceChatReply.h"

#include "pipeline/DictationPreferences.h"
#include "pipeline/HTTPTranscriptionRequest.h"
#include "pipeline/TakeFiles.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

// Some hours of speech; anything larger is no take.
constexpr qint64 kMostChatTakeBytes = 512LL * 1024 * 1024;

const QString kVoiceChatPath = QStringLiteral("/vantorix/transcribe");

std::pair<std::optional<QByteArray>, QString> readChatTakeFile(const QString &path)
{
    regularfile::Read file = regularfile::read(path, kMostChatTakeBytes);
    if (!file)
        return {std::nullopt, file.reason};
    return {std::move(file.bytes), QString()};
}

} // namespace

VoiceChatOverHTTP::VoiceChatOverHTTP(Sources sources, QObject *parent) : QObject(parent), m_sources(std::move(sources))
{
    if (!m_sources.frontmostApplicationName)
        m_sources.frontmostApplicationName = [] { return takes::frontmostApplicationName(); };
    if (!m_sources.boundary)
        m_sources.boundary = [] { return newMultipartBoundary(); };
}

void VoiceChatOverHTTP::finishLater(const PendingNetworkRequest &request, const ChatTakeOutcome &outcome)
{
    QPointer<ContentViewModel> vm = m_vm;
    QMetaObject::invokeMethod(
        this,
        [vm, request, outcome] {
            if (vm)
                vm->finishChatTake(request, outcome);
        },
        Qt::QueuedConnection);
}

bool VoiceChatOverHTTP::send(const QString &file, const PendingNetworkRequest &request)
{
    if (!m_vm)
        return false;
    QNetworkRequest http;
    try {
        http = m_sources.authorizedRequest(kVoiceChatPath, QStringLiteral("POST"));
    } catch (const std::exception &error) {
        const ChatTakeOutcome outcome = voicechat::requestNotPrepared(QString::fromUtf8(error.what()));
        QFile::remove(file);
        finishLater(request, outcome);
        return true;
    }
    startDetached(readAndSend(http, file, request), QStringLiteral("[VoiceChatOverHTTP] send"));
    return true;
}

QCoro::Task<> VoiceChatOverHTTP::readAndSend(QNetworkRequest http, QString file, PendingNetworkRequest request)
{
    QPointer<VoiceChatOverHTTP> self(this);
    const DictationPreferences &prefs = m_vm->preferences();
    voicechat::Fields f;
    f.deviceId = m_sources.deviceID();
    f.requestId = request.id.toString(QUuid::WithoutBraces).toUpper();
    f.model = prefs.selectedModel();
    f.translationEnabled = prefs.translationEnabled();
    f.selectedTranslationLanguage = prefs.selectedTranslationLanguage();
    f.selectedLanguage = prefs.selectedLanguage();
    f.dictationLanguages = prefs.dictationLanguages();
    f.keepFillerWords = prefs.keepFillerWords();
    f.activeApp = m_sources.frontmostApplicationName();
    f.prompt = prefs.transcriptionPrompt();
    f.dictionaryJSON = m_vm->preferences().dictionaryJSONString();
    if (!f.dictionaryJSON.isEmpty())
        verboseLog(QStringLiteral("[ContentViewModel] Sending chat dictionary"));
    f.retryCount = request.retryCount;
    f.retryTrigger = request.retryTrigger;
    if (request.retryCount > 0)
        verboseLog(QStringLiteral("[ContentViewModel] Chat HTTP retry attempt %1 (trigger: %2)")
                       .arg(request.retryCount + 1)
                       .arg(request.retryTrigger.value_or(QStringLiteral("unknown"))));
    f.enableFunctions = prefs.enableFunctions();
    f.chatModel = m_sources.defaultChatModel();
    f.customPrompt = prefs.customPrompt();
    f.history = m_vm->conversationHistory();
    const QString boundary = m_sources.boundary();
    http.setTransferTimeout(kTimeoutMs);
    http.setRawHeader("X-Vantorix-Request-Id", f.requestId.toUtf8());
    http.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());

    // The take file is read off the main thread.
    const auto read = co_await QtConcurrent::run(readChatTakeFile, file);
    if (!self)
        co_return;
    if (!read.first) {
        finishLater(request, voicechat::takeFileUnreadable(read.second));
        co_return;
    }
    startUpload(http, voicechat::formBody(boundary, f, *read.first), request);
}

// Kept out of the coroutine: g++ 12 mishandles lambda captures made inside one.
void VoiceChatOverHTTP::startUpload(const QNetworkRequest &http, const QByteArray &body,
                                    const PendingNetworkRequest &request)
{
    if (!m_vm || !m_vm->take().responseGate.isAttemptActive(request.id, responder::Http))
        return; // answered or cancelled meanwhile: never started
    QPointer<ContentViewModel> vm = m_vm;
    auto call = m_sources.post(http, body, [vm, request](const HTTPAnswerInput &answer) {
        if (vm)
            vm->finishChatTake(request, voicechat::classifyReply(answer));
    });
    m_vm->trackChatUpload(request.id, std::move(call));
}

#include "moc_VoiceChatOverHTTP.cpp"
