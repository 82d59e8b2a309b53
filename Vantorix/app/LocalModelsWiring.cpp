#include "app/LocalModelsWiring.h"

#include "app/AppServices.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"

#include "insertion/AppSettings.h"
#include "localmodels/LocalASRService.h"
#include "localmodels/QtDaemonProcess.h"
#include "platform/Paths.h"
#include "shell/Feature.h"

namespace wiring {

OnDeviceDictation::OnDeviceDictation(AppServices &app)
{
    AppSettings *settings = &app.settings();
    LocalASRService::Sources s;
    s.selectedEngine = [settings] { return settings->agentASREngine(); };
    s.scheduler = &app.scheduler();
    s.processes = [] { return std::make_unique<QtDaemonProcess>(); };
    s.supportFolder = Paths::applicationSupport();
    m_service = std::make_unique<LocalASRService>(std::move(s));
    LocalASRService *service = m_service.get();
    QObject::connect(settings, &AppSettings::agentASREngineChanged, service,
                     [service] { service->prewarmSelectedEngine(); });
}

OnDeviceDictation::~OnDeviceDictation() = default;

bool OnDeviceDictation::isReady()
{
    return m_service->isSelectedEngineReady();
}

QCoro::Task<std::optional<QString>> OnDeviceDictation::transcribe(QString file)
{
    return m_service->transcribe(std::move(file));
}

namespace {
// The picked engine's daemon starts once the program is up, so that the first
// take does not wait for its launch.
class LocalModels : public Feature {
public:
    explicit LocalModels(TrayDictation &dictation) : m_dictation(dictation) {}
    QString name() const override { return QStringLiteral("local models"); }
    void start() override
    {
        if (DictationShell *shell = m_dictation.shell())
            shell->onDeviceDictation->service().prewarmSelectedEngine();
    }
    bool hasSomethingToStop() const override { return false; }

private:
    TrayDictation &m_dictation;
};
} // namespace

std::unique_ptr<Feature> localModelsFeature(TrayDictation &dictation)
{
    return std::make_unique<LocalModels>(dictation);
}

} // namespace wiring
