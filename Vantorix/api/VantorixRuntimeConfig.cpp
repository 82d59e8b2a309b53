#include "api/VantorixRuntimeConfig.h"

#include "foundation/StrictJson.h"

VantorixRuntimeConfig VantorixRuntimeConfig::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    VantorixRuntimeConfig c;
    c.audioQualityPreset = r.string("audio_quality_preset");
    c.serverAudioCompression = r.string("server_audio_compression");
    c.defaultTranscriptionModel = r.string("default_transcription_model");
    c.defaultChatModel = r.string("default_chat_model");
    c.updatedAt = r.string("updated_at");
    c.version = r.integer("version");
    return c;
}

QJsonObject VantorixRuntimeConfig::toJson() const
{
    return QJsonObject{{"audio_quality_preset", audioQualityPreset},
                       {"server_audio_compression", serverAudioCompression},
                       {"default_transcription_model", defaultTranscriptionModel},
                       {"default_chat_model", defaultChatModel},
                       {"updated_at", updatedAt},
                       {"version", version}};
}
