#pragma once
// Server-side defaults as "/vantorix/runtime-config" returns them.

#include <QJsonObject>
#include <QMetaType>
#include <QString>

struct VantorixRuntimeConfig {
    QString audioQualityPreset;
    QString serverAudioCompression;
    QString defaultTranscriptionModel;
    QString defaultChatModel;
    QString updatedAt;
    qint64 version = 0;

    static VantorixRuntimeConfig fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixRuntimeConfig &) const = default;
};

Q_DECLARE_METATYPE(VantorixRuntimeConfig)
