#include "devservice/Wav.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace devservice {

namespace {

struct Chunks {
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint32 byteRate = 0;
    quint16 bits = 0;
    std::optional<QByteArray> data; // the data chunk, as far as the file has it
};

std::optional<Chunks> readChunks(const QByteArray &wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return std::nullopt;
    Chunks c;
    bool haveFormat = false;
    qsizetype pos = 12;
    while (pos + 8 <= wav.size()) {
        const QByteArray id = wav.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + pos + 4);
        const char *body = wav.constData() + pos + 8;
        if (id == "fmt " && size >= 16 && pos + 8 + 16 <= wav.size()) {
            c.format = qFromLittleEndian<quint16>(body);
            c.channels = qFromLittleEndian<quint16>(body + 2);
            c.rate = qFromLittleEndian<quint32>(body + 4);
            c.byteRate = qFromLittleEndian<quint32>(body + 8);
            c.bits = qFromLittleEndian<quint16>(body + 14);
            haveFormat = true;
        }
        if (id == "data" && haveFormat) {
            const qint64 available = std::min<qint64>(size, wav.size() - pos - 8);
            c.data = wav.mid(pos + 8, available);
            return c;
        }
        pos += 8 + qsizetype(size) + (size & 1);
    }
    return haveFormat ? std::optional<Chunks>(c) : std::nullopt;
}

void appendLE32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void appendLE16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// 16-bit samples from one rate to another through a windowed-sinc filter whose
// cut-off is the lower rate's half (no aliasing when going down).
QByteArray resampled(const QByteArray &pcm16le, quint32 from, quint32 to)
{
    if (from == to || from == 0 || to == 0)
        return pcm16le;
    const qsizetype count = pcm16le.size() / 2;
    std::vector<double> in(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        in[size_t(i)] = qFromLittleEndian<qint16>(pcm16le.constData() + 2 * i);
    const double step = double(from) / double(to); // input samples per output sample
    const double cutoff = std::min(1.0, double(to) / double(from));
    constexpr int kHalfWidth = 16; // taps on each side, in output samples
    const double reach = kHalfWidth / cutoff;
    const qsizetype outCount = qsizetype(double(count) / step);
    QByteArray out(outCount * 2, Qt::Uninitialized);
    for (qsizetype n = 0; n < outCount; ++n) {
        const double t = double(n) * step;
        const qsizetype first = std::max<qsizetype>(0, qsizetype(std::ceil(t - reach)));
        const qsizetype last = std::min<qsizetype>(count - 1, qsizetype(std::floor(t + reach)));
        double sum = 0;
        for (qsizetype k = first; k <= last; ++k) {
            const double x = (t - double(k)) * cutoff;
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double window = 0.5 + 0.5 * std::cos(M_PI * x / kHalfWidth); // Hann
            sum += in[size_t(k)] * cutoff * sinc * window;
        }
        qToLittleEndian(qint16(std::clamp(std::lround(sum), -32768L, 32767L)), out.data() + 2 * n);
    }
    return out;
}

} // namespace

QByteArray wavFile(const QByteArray &pcm16le, quint32 rate)
{
    const quint32 bytes = quint32(pcm16le.size());
    QByteArray wav;
    wav.reserve(44 + pcm16le.size());
    wav += "RIFF";
    appendLE32(wav, 36 + bytes);
    wav += "WAVE";
    wav += "fmt ";
    appendLE32(wav, 16);
    appendLE16(wav, 1); // PCM
    appendLE16(wav, 1); // mono
    appendLE32(wav, rate);
    appendLE32(wav, rate * 2); // bytes per second
    appendLE16(wav, 2); // bytes per frame
    appendLE16(wav, 16); // bits per sample
    wav += "data";
    appendLE32(wav, bytes);
    wav += pcm16le;
    return wav;
}

std::optional<double> wavSeconds(const QByteArray &wav)
{
    const auto c = readChunks(wav);
    if (!c || !c->data || c->byteRate == 0)
        return std::nullopt;
    return double(c->data->size()) / double(c->byteRate);
}

std::optional<QByteArray> wavSamples(const QByteArray &wav, quint32 rate)
{
    const auto c = readChunks(wav);
    if (!c || !c->data || c->format != 1 || c->channels != 1 || c->bits != 16 || c->rate == 0)
        return std::nullopt;
    return resampled(*c->data, c->rate, rate);
}

} // namespace devservice
