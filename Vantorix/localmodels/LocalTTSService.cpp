#include "localmodels/LocalTTSService.h"

#include "localmodels/DaemonScripts.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {
const QString kKokoroScriptResource = QStringLiteral(":/vantorix/localmodels/kokoro_server.py");

bool isFileAt(const QString &path)
{
    return QFileInfo(path).isFile();
}
} // namespace

LocalTTSService::LocalTTSService(Sources sources, QObject *parent) : QObject(parent), m_s(std::move(sources))
{
    Q_ASSERT(m_s.scheduler && m_s.processes);
}

LocalTTSService::~LocalTTSService() = default;

std::optional<LocalTTSService::Engine> LocalTTSService::engineNamed(const QString &rawValue)
{
    if (rawValue == QLatin1String("native"))
        return Engine::native;
    if (rawValue == QLatin1String("piper"))
        return Engine::piper;
    if (rawValue == QLatin1String("kokoro"))
        return Engine::kokoro;
    return std::nullopt;
}

QString LocalTTSService::ttsRoot() const
{
    return QDir(m_s.supportFolder).filePath(QStringLiteral("tts"));
}

QString LocalTTSService::pythonPath() const
{
    return QDir(ttsRoot()).filePath(QStringLiteral("venv/bin/python3"));
}

QString LocalTTSService::kokoroScriptPath() const
{
    return QDir(ttsRoot()).filePath(QStringLiteral("kokoro/kokoro_server.py"));
}

QString LocalTTSService::kokoroModelPath() const
{
    const QString half = QDir(ttsRoot()).filePath(QStringLiteral("kokoro/kokoro-v1.0.fp16.onnx"));
    return isFileAt(half) ? half : QDir(ttsRoot()).filePath(QStringLiteral("kokoro/kokoro-v1.0.onnx"));
}

QString LocalTTSService::kokoroVoicesPath() const
{
    return QDir(ttsRoot()).filePath(QStringLiteral("kokoro/voices-v1.0.bin"));
}

QString LocalTTSService::piperModelPath() const
{
    return QDir(ttsRoot()).filePath(QStringLiteral("piper/en_US-lessac-medium.onnx"));
}

bool LocalTTSService::isInstalled(Engine engine) const
{
    switch (engine) {
    case Engine::native:
        return true;
    case Engine::piper:
        return isFileAt(pythonPath()) && isFileAt(piperModelPath());
    case Engine::kokoro:
        return isFileAt(pythonPath()) && isFileAt(kokoroModelPath()) && isFileAt(kokoroVoicesPath());
    }
    return false;
}

KokoroDaemon &LocalTTSService::kokoroDaemon()
{
    if (!m_kokoro)
        m_kokoro = std::make_unique<KokoroDaemon>(pythonPath(), kokoroScriptPath(), kokoroModelPath(),
                                                  kokoroVoicesPath(), *m_s.scheduler, m_s.processes);
    return *m_kokoro;
}

QCoro::Task<bool> LocalTTSService::warmUpKokoro()
{
    daemonscripts::writeScript(kKokoroScriptResource, kokoroScriptPath());
    co_return co_await kokoroDaemon().start();
}

QCoro::Task<std::optional<QString>> LocalTTSService::synthesizeKokoro(QString text, QString voice)
{
    if (text.trimmed().isEmpty() || !isInstalled(Engine::kokoro))
        co_return std::nullopt;
    QPointer<LocalTTSService> self(this);
    if (!co_await warmUpKokoro() || !self)
        co_return std::nullopt;
    const QString folder = outputFolder();
    if (folder.isEmpty())
        co_return std::nullopt;
    // Named by its place in the run: two equal texts never share a file.
    const QString out = QDir(folder).filePath(QStringLiteral("vx_kok_%1.wav").arg(++m_outputCount));
    co_return co_await kokoroDaemon().synth(text, voice, out);
}

void LocalTTSService::failPending()
{
    if (m_kokoro)
        m_kokoro->failPendingRequests();
}

QString LocalTTSService::outputFolder()
{
    // A private folder of this run's own (0700), never a guessable name in
    // the shared temporary folder.
    if (!m_outputs) {
        m_outputs = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vantorix-tts-XXXXXX")));
        if (!m_outputs->isValid()) {
            m_outputs.reset();
            return {};
        }
    }
    return m_outputs->path();
}

#include "moc_LocalTTSService.cpp"
