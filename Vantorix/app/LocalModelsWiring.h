#pragma once
// Local models in the program: the on-device engine of the dictation pipeline
// (the engine the user picks in the tray's "Transcription" menu), and its
// feature object, which launches the picked engine's daemon after the start.

#include "pipeline/DictationRoles.h"

#include <memory>

class AppServices;
class Feature;
class LocalASRService;

namespace wiring {

class TrayDictation;

// The pipeline's on-device engine over the local recognition service; the
// daemon of a newly picked engine is launched at once.
class OnDeviceDictation : public OnDeviceRecognition {
public:
    explicit OnDeviceDictation(AppServices &app);
    ~OnDeviceDictation() override;

    LocalASRService &service() { return *m_service; }

    bool isReady() override;
    QCoro::Task<std::optional<QString>> transcribe(QString file) override;

private:
    std::unique_ptr<LocalASRService> m_service;
};

std::unique_ptr<Feature> localModelsFeature(TrayDictation &dictation);

} // namespace wiring
