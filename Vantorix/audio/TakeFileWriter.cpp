#include "audio/TakeFileWriter.h"

#include "Voxgauge/MonoResampler.h"

#include "platform/Paths.h"

#include <QFile>
#include <QMutexLocker>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>

std::unique_ptr<TakeFileWriter> TakeFileWriter::open(const QString &path, const TakeFileFormat &format, QString *error)
{
    SF_INFO info{};
    info.samplerate = int(std::lround(format.sampleRate));
    if (format.encoding == TakeFileFormat::Encoding::nativeFloat) {
        info.channels = format.channelCount;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    } else {
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
    if (info.samplerate <= 0 || info.channels <= 0 || !sf_format_check(&info)) {
        if (error)
            *error = QStringLiteral("unsupported take file format");
        return nullptr;
    }
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file) {
        // The system's reason ("Not a directory", "Read-only file system" …)
        // with the file it concerns.
        if (error)
            *error = QStringLiteral("Cannot create the take file %1 (%2)")
                         .arg(path, QString::fromUtf8(sf_strerror(nullptr)));
        return nullptr;
    }
    // A recording is the user's alone, whatever the umask.
    Paths::makePrivateFile(path);
    // Float samples beyond full scale clip instead of wrapping in 16-bit files.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return std::unique_ptr<TakeFileWriter>(new TakeFileWriter(path, format, file));
}

TakeFileWriter::TakeFileWriter(QString path, TakeFileFormat format, sf_private_tag *file)
    : m_path(std::move(path)), m_format(format), m_file(file)
{}

TakeFileWriter::~TakeFileWriter()
{
    close();
}

void TakeFileWriter::close()
{
    if (m_file) {
        sf_close(m_file);
        m_file = nullptr;
    }
}

bool TakeFileWriter::write(const AudioBuffer &buffer, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_file)
        return fail(QStringLiteral("the take file is closed"));
    const int frames = buffer.frameCount();
    if (frames <= 0)
        return true;

    if (m_format.encoding == TakeFileFormat::Encoding::nativeFloat) {
        if (buffer.format.channelCount != m_format.channelCount)
            return fail(QStringLiteral("the input's channel count changed"));
        errno = 0;
        const sf_count_t written = sf_writef_float(m_file, buffer.samples.data(), frames);
        m_frames += written;
        if (written != frames) {
            noteWriteFailure(errno);
            return fail(QString::fromUtf8(sf_strerror(m_file)));
        }
        return true;
    }

    if (!m_converter || m_converter->inRate() != buffer.format.sampleRate
        || m_converter->inChannels() != buffer.format.channelCount) {
        m_converter = std::make_unique<MonoResampler>(buffer.format.sampleRate, buffer.format.channelCount,
                                                      m_format.sampleRate);
        m_converted.reserve(size_t(std::ceil(frames * m_format.sampleRate / buffer.format.sampleRate)) + 1024);
    }
    if (!m_converter->isValid()) {
        m_converter.reset();
        return fail(QStringLiteral("no converter from %1 Hz, %2 ch")
                        .arg(buffer.format.sampleRate)
                        .arg(buffer.format.channelCount));
    }
    m_converted.clear();
    if (!m_converter->process(buffer.samples.data(), frames, m_converted))
        return fail(QStringLiteral("conversion failed"));
    if (m_converted.empty())
        return true;
    errno = 0;
    const sf_count_t written = sf_writef_float(m_file, m_converted.data(), sf_count_t(m_converted.size()));
    m_frames += written;
    if (written != sf_count_t(m_converted.size())) {
        noteWriteFailure(errno);
        return fail(QString::fromUtf8(sf_strerror(m_file)));
    }
    return true;
}

void TakeFileWriter::noteWriteFailure(int systemError)
{
    QMutexLocker lock(&m_failureMutex);
    if (m_failure)
        return;
    if (systemError == ENOSPC || systemError == EDQUOT)
        m_failure = QStringLiteral("Not enough disk space to save the recording.");
    else
        m_failure = QStringLiteral("The recording could not be saved: %1.")
                        .arg(systemError ? QString::fromLocal8Bit(std::strerror(systemError))
                                         : QString::fromUtf8(sf_strerror(m_file)));
}

std::optional<QString> TakeFileWriter::failure() const
{
    QMutexLocker lock(&m_failureMutex);
    return m_failure;
}
