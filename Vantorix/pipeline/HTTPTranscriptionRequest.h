#pragma once
// The multipart form of one HTTP transcription attempt ("/vantorix/transcribe").

#include "transcription/TakeTranslation.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// Writes multipart/form-data with CR LF framing and UTF-8 text parts.
class MultipartFormBuilder {
public:
    explicit MultipartFormBuilder(QString boundary);
    const QString &boundary() const { return m_boundary; }
    QByteArray contentType() const;

    void addText(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QString &mimeType, const QByteArray &bytes);
    // Closes the body; the builder is finished afterwards.
    QByteArray finish();

private:
    QString m_boundary;
    QByteArray m_body;
};

// A fresh boundary: a random UUID in upper-case 8-4-4-4-12 form.
QString newMultipartBoundary();

// 60 s, plus 6 s per minute of audio beyond the first.
double httpTranscriptionTimeoutSeconds(double recordedDurationSeconds);

// Everything the text parts of a dictation attempt are made of.
struct HTTPTranscriptionFields {
    QString deviceId;
    QString requestId;
    QString model;
    QString selectedLanguage;
    bool translationEnabled = false;
    QString selectedTranslationLanguage;
    std::optional<TakeTranslation> translation;
    QStringList dictationLanguages;
    bool keepFillerWords = false;
    QString activeApp;
    QString prompt;
    QString dictionaryJSON;
    int retryCount = 0;
    std::optional<QString> retryTrigger;
    std::optional<QVariantMap> takeField;
    bool isHedge = false;
};

using FormPart = QPair<QString, QString>;

// The text parts in wire order (the file part "audio_file" follows them).
QList<FormPart> transcriptionFormParts(const HTTPTranscriptionFields &fields);

// The language sent in "language": the translation target when translation
// is on and the take has no pair of its own, else the dictation language.
QString transcriptionLanguagePart(const HTTPTranscriptionFields &fields);
