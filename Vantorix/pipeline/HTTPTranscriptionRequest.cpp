#include "pipeline/HTTPTranscriptionRequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>

namespace {
const QByteArray kCRLF = QByteArrayLiteral("\r\n");
}

MultipartFormBuilder::MultipartFormBuilder(QString boundary) : m_boundary(std::move(boundary)) {}

QByteArray MultipartFormBuilder::contentType() const
{
    return QByteArrayLiteral("multipart/form-data; boundary=") + m_boundary.toUtf8();
}

void MultipartFormBuilder::addText(const QString &name, const QString &value)
{
    m_body += "--" + m_boundary.toUtf8() + kCRLF;
    m_body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"" + kCRLF;
    m_body += kCRLF;
    m_body += value.toUtf8() + kCRLF;
}

void MultipartFormBuilder::addFile(const QString &name, const QString &fileName, const QString &mimeType,
                                   const QByteArray &bytes)
{
    m_body += "--" + m_boundary.toUtf8() + kCRLF;
    m_body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"; filename=\"" + fileName.toUtf8() + "\""
        + kCRLF;
    m_body += "Content-Type: " + mimeType.toUtf8() + kCRLF;
    m_body += kCRLF;
    m_body += bytes;
    m_body += kCRLF;
}

QByteArray MultipartFormBuilder::finish()
{
    m_body += "--" + m_boundary.toUtf8() + "--" + kCRLF;
    return std::move(m_body);
}

QString newMultipartBoundary()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

double httpTranscriptionTimeoutSeconds(double d)
{
    return 60.0 + std::max(0.0, d - 60.0) / 10.0;
}

static bool usesTranslationTarget(const HTTPTranscriptionFields &f)
{
    return f.translationEnabled && !f.translation.has_value();
}

QString transcriptionLanguagePart(const HTTPTranscriptionFields &f)
{
    return usesTranslationTarget(f) ? f.selectedTranslationLanguage : f.selectedLanguage;
}

QList<FormPart> transcriptionFormParts(const HTTPTranscriptionFields &f)
{
    QList<FormPart> parts;
    parts.append({QStringLiteral("device_id"), f.deviceId});
    if (!f.requestId.isEmpty())
        parts.append({QStringLiteral("request_id"), f.requestId});
    parts.append({QStringLiteral("model"), f.model});
    parts.append({QStringLiteral("language"), transcriptionLanguagePart(f)});
    if (f.translation) {
        if (auto json = f.translation->jsonString())
            parts.append({QStringLiteral("translate"), *json});
    }
    if (!f.dictationLanguages.isEmpty() && !usesTranslationTarget(f))
        parts.append({QStringLiteral("languages"), f.dictationLanguages.join(QLatin1Char(','))});
    parts.append(
        {QStringLiteral("keep_filler_words"), f.keepFillerWords ? QStringLiteral("true") : QStringLiteral("false")});
    parts.append({QStringLiteral("active_app"), f.activeApp});
    if (!f.prompt.isEmpty())
        parts.append({QStringLiteral("prompt"), f.prompt});
    if (!f.dictionaryJSON.isEmpty())
        parts.append({QStringLiteral("dictionary"), f.dictionaryJSON});
    if (f.retryCount > 0) {
        parts.append({QStringLiteral("attempt_number"), QString::number(f.retryCount + 1)});
        parts.append({QStringLiteral("is_retry"), QStringLiteral("true")});
        if (f.retryTrigger && !f.retryTrigger->isEmpty())
            parts.append({QStringLiteral("retry_trigger"), *f.retryTrigger});
    } else if (f.takeField) {
        const QJsonObject object = QJsonObject::fromVariantMap(*f.takeField);
        const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
        if (!json.isEmpty())
            parts.append({QStringLiteral("field"), QString::fromUtf8(json)});
    }
    if (f.isHedge) {
        parts.append({QStringLiteral("attempt_number"), QStringLiteral("2")});
        parts.append({QStringLiteral("is_retry"), QStringLiteral("true")});
        parts.append({QStringLiteral("retry_trigger"), QStringLiteral("hedge")});
    }
    return parts;
}
