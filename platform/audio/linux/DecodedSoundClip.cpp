#include "platform/audio/linux/DecodedSoundClip.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

// An MP3 clip decoded to mono 16-bit samples (stereo mixed down) as it is
// played: open() decodes only the first block, so the first sample goes out
// without waiting for the whole clip; the source asks for more as the sink
// drains it, and the clip's length finishes the decoding. A WAV clip (the
// local voice's) is read whole at open().
class DecodedSoundClip final : public SoundClip {
public:
    // The longest WAV clip read: ten minutes at 48 kHz.
    static constexpr sf_count_t kMostWavFrames = sf_count_t(48000) * 600;

    static constexpr qsizetype kBlockSamples = 8192;
    // Reads that gave nothing (a format change, a skipped frame) before the
    // clip counts as ended.
    static constexpr int kMostEmptyReads = 16;

    ~DecodedSoundClip() override
    {
        if (m_handle)
            mpg123_delete(m_handle);
    }

    bool open(const QByteArray &encoded)
    {
        if (encoded.startsWith("RIFF") && encoded.mid(8, 4) == "WAVE")
            return openWav(encoded);
        static const int initialised = mpg123_init();
        Q_UNUSED(initialised);
        int error = 0;
        m_handle = mpg123_new(nullptr, &error);
        if (!m_handle)
            return false;
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_format_none(m_handle);
        for (const long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(m_handle, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open_feed(m_handle) != MPG123_OK
            || mpg123_feed(m_handle, reinterpret_cast<const unsigned char *>(encoded.constData()),
                           size_t(encoded.size()))
                != MPG123_OK)
            return false;
        m_samples.reserve(qsizetype(encoded.size()) * 6);
        decodeMore(kBlockSamples);
        return !m_failed && m_rate > 0 && !m_samples.isEmpty();
    }

    bool done() const override { return m_done; }
    int rate() const override { return m_rate; }
    const QVector<qint16> &samples() const override { return m_samples; }

    // The whole WAV clip, channels mixed down.
    bool openWav(const QByteArray &encoded)
    {
        struct Memory {
            const QByteArray *bytes;
            sf_count_t at = 0;
        } memory{&encoded};
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void *m) { return sf_count_t(static_cast<Memory *>(m)->bytes->size()); };
        io.seek = [](sf_count_t offset, int whence, void *m) {
            auto *mem = static_cast<Memory *>(m);
            const sf_count_t size = mem->bytes->size();
            const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? mem->at : size;
            mem->at = std::clamp<sf_count_t>(base + offset, 0, size);
            return mem->at;
        };
        io.read = [](void *out, sf_count_t count, void *m) {
            auto *mem = static_cast<Memory *>(m);
            const sf_count_t n = std::clamp<sf_count_t>(mem->bytes->size() - mem->at, 0, count);
            std::memcpy(out, mem->bytes->constData() + mem->at, size_t(n));
            mem->at += n;
            return n;
        };
        io.write = [](const void *, sf_count_t, void *) { return sf_count_t(0); };
        io.tell = [](void *m) { return static_cast<Memory *>(m)->at; };
        SF_INFO info{};
        SNDFILE *file = sf_open_virtual(&io, SFM_READ, &info, &memory);
        if (!file)
            return false;
        const bool usable = info.channels > 0 && info.channels <= 8 && info.samplerate >= 8000
            && info.samplerate <= 48000 && info.frames > 0 && info.frames <= kMostWavFrames;
        if (usable) {
            QVector<qint16> frames(qsizetype(info.frames) * info.channels);
            const sf_count_t read = sf_readf_short(file, frames.data(), info.frames);
            m_samples.resize(qsizetype(read));
            for (qsizetype i = 0; i < qsizetype(read); ++i) {
                int sum = 0;
                for (int c = 0; c < info.channels; ++c)
                    sum += frames[i * info.channels + c];
                m_samples[i] = qint16(sum / info.channels);
            }
            m_rate = info.samplerate;
        }
        sf_close(file);
        m_done = true;
        return usable && !m_samples.isEmpty();
    }

    // Decodes at least `wanted` more samples, or to the end of the clip. A
    // clip that fails to decode part way ends there.
    void decodeMore(qsizetype wanted) override
    {
        const qsizetype goal = m_samples.size() + wanted;
        while (!m_done && m_samples.size() < goal) {
            const qsizetype used = m_samples.size();
            m_samples.resize(used + kBlockSamples);
            size_t bytes = 0;
            const int r = mpg123_read(m_handle, reinterpret_cast<unsigned char *>(m_samples.data() + used),
                                      size_t(kBlockSamples) * sizeof(qint16), &bytes);
            if (r == MPG123_NEW_FORMAT) {
                long sampleRate = 0;
                int encoding = 0;
                mpg123_getformat(m_handle, &sampleRate, &m_channels, &encoding);
                m_rate = int(sampleRate);
            }
            const qsizetype count = qsizetype(bytes / sizeof(qint16));
            qsizetype added = count;
            if (m_channels == 2) {
                // Mixed down in place: frame i lands at i, after it was read.
                qint16 *frames = m_samples.data() + used;
                for (qsizetype i = 0; i + 1 < count; i += 2)
                    frames[i / 2] = qint16((int(frames[i]) + int(frames[i + 1])) / 2);
                added = count / 2;
            }
            m_samples.resize(used + added);
            m_emptyReads = added == 0 ? m_emptyReads + 1 : 0;
            if (r == MPG123_NEED_MORE || r == MPG123_DONE || m_emptyReads > kMostEmptyReads) {
                m_done = true;
            } else if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
                m_failed = m_samples.isEmpty();
                m_done = true;
            }
        }
        if (m_done && m_handle) {
            mpg123_delete(m_handle);
            m_handle = nullptr;
        }
    }

    void finish() override
    {
        while (!m_done)
            decodeMore(kBlockSamples * 8);
    }

private:
    QVector<qint16> m_samples;
    int m_rate = 0;
    mpg123_handle *m_handle = nullptr;
    int m_channels = 1;
    int m_emptyReads = 0;
    bool m_done = false;
    bool m_failed = false;
};

} // namespace

std::unique_ptr<SoundClip> decodeSoundClip(const QByteArray &encoded)
{
    auto clip = std::make_unique<DecodedSoundClip>();
    if (!clip->open(encoded))
        return nullptr;
    return clip;
}
