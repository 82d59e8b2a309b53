#include "AudioFixtures.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <sndfile.h>

#include <cmath>

namespace fixtures {

bool toolsAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty();
}

bool run(const QString &dir, const QString &program, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << program << args.join(' ') << "failed:" << p.readAllStandardError();
        return false;
    }
    return true;
}

QString speechWav(const QString &dir, const QString &text, double pad)
{
    const QString raw = dir + QStringLiteral("/speech22k.wav");
    const QString out = dir + QStringLiteral("/speech.wav");
    if (!run(dir, QStringLiteral("espeak-ng"),
             {QStringLiteral("-w"), raw, QStringLiteral("-s"), QStringLiteral("150"), text}))
        return {};
    if (!run(dir, QStringLiteral("sox"),
             {QStringLiteral("-R"), raw, QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"),
              QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), out, QStringLiteral("pad"),
              QString::number(pad), QString::number(pad)}))
        return {};
    return out;
}

QString recognisableSpeechWav(const QString &dir, const QString &text)
{
    if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
        return {};
    const QString voice = dir + QStringLiteral("/flite.wav");
    const QString out = dir + QStringLiteral("/recognisable.wav");
    if (!run(dir, QStringLiteral("flite"),
             {QStringLiteral("-voice"), QStringLiteral("kal16"), QStringLiteral("-t"), text, QStringLiteral("-o"),
              voice}))
        return {};
    if (!run(dir, QStringLiteral("sox"),
             {QStringLiteral("-R"), voice, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
              QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), out, QStringLiteral("pad"),
              QStringLiteral("0.3"), QStringLiteral("0.5")}))
        return {};
    return out;
}

QString noiseWav(const QString &dir, double seconds, double volume)
{
    const QString hum = dir + QStringLiteral("/hum.wav");
    const QString white = dir + QStringLiteral("/white.wav");
    const QString out = dir + QStringLiteral("/noise.wav");
    const QStringList common = {QStringLiteral("-R"),    QStringLiteral("-n"), QStringLiteral("-r"),
                                QStringLiteral("48000"), QStringLiteral("-c"), QStringLiteral("1"),
                                QStringLiteral("-b"),    QStringLiteral("16")};
    if (!run(dir, QStringLiteral("sox"),
             common
                 + QStringList{hum, QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
                               QStringLiteral("120"), QStringLiteral("vol"), QString::number(volume)}))
        return {};
    if (!run(dir, QStringLiteral("sox"),
             common
                 + QStringList{white, QStringLiteral("synth"), QString::number(seconds), QStringLiteral("whitenoise"),
                               QStringLiteral("vol"), QString::number(volume)}))
        return {};
    return mixWav(dir, hum, white, QStringLiteral("noise.wav")).isEmpty() ? QString() : out;
}

QString mixWav(const QString &dir, const QString &a, const QString &b, const QString &name)
{
    const QString out = dir + QLatin1Char('/') + name;
    if (!run(dir, QStringLiteral("sox"), {QStringLiteral("-R"), QStringLiteral("-m"), a, b, out}))
        return {};
    return out;
}

AudioBuffer readWav(const QString &path)
{
    AudioBuffer b;
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return b;
    b.format = {double(info.samplerate), info.channels};
    b.samples.resize(size_t(info.frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_float(f, b.samples.data(), info.frames);
    b.samples.resize(size_t(got) * size_t(info.channels));
    sf_close(f);
    return b;
}

AudioBuffer sine(double seconds, double rate, int channels, double hz, float amp)
{
    AudioBuffer b;
    b.format = {rate, channels};
    const int frames = int(std::lround(seconds * rate));
    b.samples.resize(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            b.samples[size_t(i) * size_t(channels) + size_t(c)] = amp * float(std::sin(2 * M_PI * hz * i / rate));
    return b;
}

QList<AudioBuffer> split(const AudioBuffer &whole, int framesPerBuffer)
{
    QList<AudioBuffer> out;
    const size_t step = size_t(framesPerBuffer) * size_t(whole.format.channelCount);
    for (size_t off = 0; off < whole.samples.size(); off += step) {
        AudioBuffer b;
        b.format = whole.format;
        b.samples.assign(whole.samples.begin() + ptrdiff_t(off),
                         whole.samples.begin() + ptrdiff_t(std::min(whole.samples.size(), off + step)));
        out.append(b);
    }
    return out;
}

} // namespace fixtures
