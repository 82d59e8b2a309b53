#include "devservice/transcription/SpeechRecognizer.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QVector>

#include <pocketsphinx.h>

namespace devservice {

struct SpeechRecognizer::Decoder {
    cmd_ln_t *config = nullptr;
    ps_decoder_t *ps = nullptr;
    ~Decoder()
    {
        if (ps)
            ps_free(ps);
        if (config)
            cmd_ln_free_r(config);
    }
};

SpeechRecognizer::SpeechRecognizer() = default;
SpeechRecognizer::~SpeechRecognizer() = default;

QString SpeechRecognizer::modelDirectory()
{
    const QByteArray env = qgetenv("VANTORIX_DEVSERVICE_SPHINX_MODEL");
    return env.isEmpty() ? QStringLiteral("/usr/share/pocketsphinx/model/en-us") : QString::fromLocal8Bit(env);
}

bool SpeechRecognizer::isAvailable(QString *why)
{
    QMutexLocker lock(&m_lock);
    return load(why);
}

bool SpeechRecognizer::load(QString *why)
{
    if (!m_tried) {
        m_tried = true;
        const QString dir = modelDirectory();
        const QByteArray hmm = (dir + QStringLiteral("/en-us")).toLocal8Bit();
        const QByteArray lm = (dir + QStringLiteral("/en-us.lm.bin")).toLocal8Bit();
        const QByteArray dict = (dir + QStringLiteral("/cmudict-en-us.dict")).toLocal8Bit();
        if (!QFileInfo::exists(QString::fromLocal8Bit(hmm)) || !QFileInfo::exists(QString::fromLocal8Bit(lm))
            || !QFileInfo::exists(QString::fromLocal8Bit(dict))) {
            m_why = QStringLiteral("speech model not found in %1").arg(dir);
        } else {
            auto decoder = std::make_unique<Decoder>();
            decoder->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                          "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
            if (decoder->config)
                decoder->ps = ps_init(decoder->config);
            if (decoder->ps)
                m_decoder = std::move(decoder);
            else
                m_why = QStringLiteral("the speech decoder did not start");
        }
    }
    if (why)
        *why = m_why;
    return m_decoder != nullptr;
}

QString SpeechRecognizer::recognize(const QByteArray &pcm16le)
{
    QMutexLocker lock(&m_lock);
    if (!load(nullptr) || pcm16le.size() < 2)
        return {};
    const int count = int(pcm16le.size() / 2);
    QVector<int16> samples(count);
    const auto *bytes = reinterpret_cast<const unsigned char *>(pcm16le.constData());
    for (int i = 0; i < count; ++i)
        samples[i] = int16(quint16(bytes[2 * i]) | (quint16(bytes[2 * i + 1]) << 8));
    ps_start_utt(m_decoder->ps);
    ps_process_raw(m_decoder->ps, samples.constData(), size_t(count), FALSE, FALSE);
    ps_end_utt(m_decoder->ps);
    int32 score = 0;
    const char *hyp = ps_get_hyp(m_decoder->ps, &score);
    return hyp ? QString::fromUtf8(hyp).trimmed() : QString();
}

} // namespace devservice
