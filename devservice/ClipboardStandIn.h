#pragma once
// The clipboard feature's side of the stand-in: the Ask-AI stream
// "/ai/chat" on the API port (no bearer; the 36-character upper-case
// "X-Device-ID" is required) and the projects of the web origin
// ("/api/vantorix/projects", bearer). Refusals, errors and stalls come from
// the service's failure rules; this object holds the scripts and what the
// routes took.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

namespace devservice {

class DevService;

class ClipboardStandIn : public QObject {
    Q_OBJECT
public:
    // What "/ai/chat" streams next. The body is the pieces as data lines
    // ({"choices":[{"delta":{"content": piece}}]}, a blank line after each),
    // then "data: [DONE]"; or the raw bytes as given.
    struct AnswerScript {
        QStringList pieces;
        QByteArray raw; // set: the whole body, sent as it is
        bool withoutDone = false;
        // Byte offsets into the body where a write ends and the next begins
        // (mid-line, mid-character); empty: one write per line.
        QList<int> splitAt;
        int delayMs = 0; // pause before each write
    };
    // One uploaded asset as the route parsed it.
    struct Asset {
        QString projectId;
        QMap<QString, QString> fields; // text parts
        QString fileName;
        QByteArray fileContentType;
        QByteArray file;
        QByteArray contentType; // the request's own
        QByteArray body; // the request's body, byte for byte
    };

    explicit ClipboardStandIn(QObject *parent = nullptr) : QObject(parent) {}

    // Mounts the routes (the service does at its making); the stand-in is the service's child.
    static ClipboardStandIn *install(DevService &service);
    static ClipboardStandIn *of(DevService &service);

    // Ask AI. Without a script the answer is "Hello", " world".
    void scriptAnswer(const AnswerScript &script) { m_answers.append(script); }
    AnswerScript nextAnswer();
    // The questions' bodies and device ids, in order.
    QList<QJsonObject> questions;
    QStringList deviceIds;

    // Projects of an account (by user id), as served: {"id","name","color"?,"asset_count"}.
    QHash<QString, QList<QJsonObject>> projects;
    QList<Asset> assets;

private:
    QList<AnswerScript> m_answers;
};

} // namespace devservice
