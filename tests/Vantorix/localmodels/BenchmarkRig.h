#pragma once
// The benchmark controller over the real recognition service with scripted
// daemons: pocketsphinx answers a text, the Whisper engines (backend
// "whisper") never say ready. The sample recorder writes a short tone as the sample.

#include "FakeDaemonProcess.h"

#include "localmodels/LocalASRService.h"
#include "localmodels/SampleRecorder.h"
#include "localmodels/VoiceOptimizationController.h"

#include "platform/Clock.h"

#include <QCoroFuture>

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <QTimer>

#include <sndfile.h>

#include <cmath>
#include <optional>
#include <vector>

// Answers its handshake and every request on the next turn of the event loop.
class ScriptedDaemonProcess : public FakeDaemonProcess {
public:
    explicit ScriptedDaemonProcess(QString text) : m_text(std::move(text)) {}
    void launch(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                const QString &workingDirectory) override
    {
        FakeDaemonProcess::launch(program, arguments, env, workingDirectory);
        const bool whisper = arguments.value(1) == QLatin1String("whisper");
        QTimer::singleShot(0, this, [this, whisper] {
            say(whisper ? QByteArray("{\"ready\":false,\"error\":\"the torch runtime is missing\"}\n")
                        : QByteArray("{\"ready\":true}\n"));
        });
    }
    bool write(const QByteArray &bytes) override
    {
        if (!FakeDaemonProcess::write(bytes))
            return false;
        const qint64 id = QJsonDocument::fromJson(bytes).object().value("id").toInteger();
        QTimer::singleShot(0, this, [this, id] {
            say(QJsonDocument(QJsonObject{{"id", id}, {"ok", true}, {"text", m_text}}).toJson(QJsonDocument::Compact)
                + '\n');
        });
        return true;
    }

private:
    QString m_text;
};

class ToneSampleRecorder : public SampleRecorder {
public:
    QString start(const QString &path) override
    {
        if (refuse)
            return QStringLiteral("no microphone");
        m_path = path;
        return {};
    }
    // While `hold` is set, the write waits for its future to finish.
    QCoro::Task<QString> stop() override
    {
        ++stops;
        if (hold)
            co_await hold->future();
        co_return write();
    }
    void discard() override { ++discards; }
    bool refuse = false;
    int stops = 0;
    int discards = 0;
    std::optional<QPromise<void>> hold;

private:
    QString write()
    {
        SF_INFO info{};
        info.samplerate = 16000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *f = sf_open(QFile::encodeName(m_path).constData(), SFM_WRITE, &info);
        if (!f)
            return {};
        std::vector<float> samples(8000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(0.3 * std::sin(2 * M_PI * 440 * double(i) / 16000));
        sf_writef_float(f, samples.data(), sf_count_t(samples.size()));
        sf_close(f);
        return m_path;
    }
    QString m_path;
};

struct BenchmarkRig {
    QTemporaryDir data;
    ManualClock clock;
    ToneSampleRecorder recorder;
    QString sphinxText = QStringLiteral("please call me back");
    std::unique_ptr<LocalASRService> service;
    std::unique_ptr<VoiceOptimizationController> controller;

    explicit BenchmarkRig(bool interpreter = true)
    {
        if (interpreter) {
            QDir().mkpath(data.filePath("tts/venv/bin"));
            QFile::copy("/bin/true", data.filePath("tts/venv/bin/python3"));
            for (const char *model : {"whisper-large-v3", "whisper-large-v3-turbo"}) {
                QDir().mkpath(data.filePath(QStringLiteral("asr/models/") + model));
                for (const char *file : {"model.pt", "multilingual.tiktoken", ".download_complete"}) {
                    QFile f(data.filePath(QStringLiteral("asr/models/%1/%2").arg(model, file)));
                    f.open(QIODevice::WriteOnly);
                }
            }
        }
        LocalASRService::Sources s;
        s.selectedEngine = [] { return QStringLiteral("server"); };
        s.scheduler = &clock;
        s.processes = [this] { return std::make_unique<ScriptedDaemonProcess>(sphinxText); };
        s.supportFolder = data.path();
        s.torchPackage = data.path();
        s.pocketsphinxModel = data.path();
        s.systemPython = QStringLiteral("/bin/false");
        service = std::make_unique<LocalASRService>(std::move(s));
        VoiceOptimizationController::Sources c;
        c.service = service.get();
        c.recorder = &recorder;
        c.scheduler = &clock;
        c.sampleFolder = data.path();
        c.appMemoryMB = [] { return std::optional<double>(42.4); };
        controller = std::make_unique<VoiceOptimizationController>(std::move(c));
    }
    // Records the sample through the countdown.
    void recordSample()
    {
        controller->recordSample();
        for (int i = 0; i < VoiceOptimizationController::kSampleSeconds; ++i)
            clock.advance(1000);
    }
};
