#include "devservice/transcription/SpeechRecognizer.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QVector>

#include <mutex>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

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
    std::unique_ptr<Decoder> decoder = takeDecoder();
    QMutexLocker lock(&m_lock);
    if (why)
        *why = m_why;
    if (decoder)
        m_idle.push_back(std::move(decoder));
    return m_available;
}

int SpeechRecognizer::decoders() const
{
    QMutexLocker lock(&m_lock);
    return m_loaded;
}

std::unique_ptr<SpeechRecognizer::Decoder> SpeechRecognizer::loadDecoder(QString *why) const
{
    const QString dir = modelDirectory();
    const QByteArray hmm = (dir + QStringLiteral("/en-us")).toLocal8Bit();
    const QByteArray lm = (dir + QStringLiteral("/en-us.lm.bin")).toLocal8Bit();
    const QByteArray dict = (dir + QStringLiteral("/cmudict-en-us.dict")).toLocal8Bit();
    if (!QFileInfo::exists(QString::fromLocal8Bit(hmm)) || !QFileInfo::exists(QString::fromLocal8Bit(lm))
        || !QFileInfo::exists(QString::fromLocal8Bit(dict))) {
        *why = QStringLiteral("speech model not found in %1").arg(dir);
        return nullptr;
    }
    // The library's log is one stream for the whole process, and a decoder
    // given a log file closes the stream in use when it opens its own, while
    // a recognition on another thread may be writing to it. Its log is
    // switched off once, before any decoder, and no decoder names a file.
    static std::once_flag logOff;
    std::call_once(logOff, [] { err_set_logfp(nullptr); });
    auto decoder = std::make_unique<Decoder>();
    decoder->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                  dict.constData(), nullptr);
    if (decoder->config)
        decoder->ps = ps_init(decoder->config);
    if (!decoder->ps) {
        *why = QStringLiteral("the speech decoder did not start");
        return nullptr;
    }
    return decoder;
}

std::unique_ptr<SpeechRecognizer::Decoder> SpeechRecognizer::takeDecoder()
{
    {
        QMutexLocker lock(&m_lock);
        if (!m_idle.empty()) {
            std::unique_ptr<Decoder> decoder = std::move(m_idle.back());
            m_idle.pop_back();
            return decoder;
        }
        if (m_tried && !m_available)
            return nullptr;
    }
    // Loaded outside the lock: a recognition that finds an idle decoder
    // meanwhile does not wait for this one. One load at a time (the decoder's
    // log set-up is the library's global state).
    QString why;
    std::unique_ptr<Decoder> decoder;
    {
        QMutexLocker loading(&m_loadLock);
        decoder = loadDecoder(&why);
    }
    QMutexLocker lock(&m_lock);
    m_tried = true;
    if (decoder) {
        m_available = true;
        ++m_loaded;
    } else if (!m_available) {
        m_why = why;
    }
    return decoder;
}

QString SpeechRecognizer::recognize(const QByteArray &pcm16le)
{
    if (pcm16le.size() < 2)
        return {};
    std::unique_ptr<Decoder> decoder = takeDecoder();
    if (!decoder)
        return {};
    const int count = int(pcm16le.size() / 2);
    QVector<int16> samples(count);
    const auto *bytes = reinterpret_cast<const unsigned char *>(pcm16le.constData());
    for (int i = 0; i < count; ++i)
        samples[i] = int16(quint16(bytes[2 * i]) | (quint16(bytes[2 * i + 1]) << 8));
    ps_start_utt(decoder->ps);
    ps_process_raw(decoder->ps, samples.constData(), size_t(count), FALSE, FALSE);
    ps_end_utt(decoder->ps);
    int32 score = 0;
    const char *hyp = ps_get_hyp(decoder->ps, &score);
    const QString text = hyp ? QString::fromUtf8(hyp).trimmed() : QString();
    QMutexLocker lock(&m_lock);
    m_idle.push_back(std::move(decoder));
    return text;
}

} // namespace devservice
