#include "audio/TakeFileWriter.h"

#include "Voxgauge/MonoResampler.h"

#include "platform/Paths.h"
#include "platform/linux/SndfileLibrary.h"
#include "platform/linux/SpeexdspLibrary.h"

#include <QFile>
#include <QMutexLocker>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<TakeFileWriter> TakeFileWriter::open(const QString &path, const TakeFileFormat &format, QString *error,
                                                     QString *told)
{
    return open(path, format, sndfilelibrary::functions(), error, told);
}

std::unique_ptr<TakeFileWriter> TakeFileWriter::open(const QString &path, const TakeFileFormat &format,
                                                     const sndfilelibrary::Functions &sf, QString *error, QString *told)
{
    auto refuse = [&](const QString &why, const QString &userText) {
        if (error)
            *error = why;
        if (told)
            *told = userText;
        return nullptr;
    };
    if (!sf.loaded)
        return refuse(QStringLiteral("Cannot create the take file %1 (%2)").arg(path, sf.error),
                      failureText(0, sf.error));
    SF_INFO info{};
    info.samplerate = int(std::lround(format.sampleRate));
    if (format.encoding == TakeFileFormat::Encoding::nativeFloat) {
        info.channels = format.channelCount;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    } else {
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
    if (info.samplerate <= 0 || info.channels <= 0 || !sf.sf_format_check(&info))
        return refuse(QStringLiteral("unsupported take file format"),
                      QStringLiteral("The recording could not be saved: unsupported format."));
    // A recording is the user's alone, whatever the umask, from the moment
    // it exists: made 0600 before a byte of it is written.
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int systemError = errno;
        // The system's reason ("Not a directory", "Read-only file system" …)
        // with the file it concerns.
        return refuse(QStringLiteral("Cannot create the take file %1 (%2)")
                          .arg(path, QString::fromLocal8Bit(std::strerror(systemError))),
                      failureText(systemError, {}));
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    errno = 0;
    SNDFILE *file = sf.sf_open(encoded.constData(), SFM_WRITE, &info);
    if (!file) {
        // Created but not writable (a full disk takes even the header): what
        // was made goes at once.
        const int systemError = errno;
        const QString reason = QString::fromUtf8(sf.sf_strerror(nullptr));
        ::unlink(encoded.constData());
        return refuse(QStringLiteral("Cannot create the take file %1 (%2)").arg(path, reason),
                      failureText(systemError, reason));
    }
    // Float samples beyond full scale clip instead of wrapping in 16-bit files.
    sf.sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return std::unique_ptr<TakeFileWriter>(new TakeFileWriter(path, format, sf, file));
}

QString TakeFileWriter::failureText(int systemError, const QString &detail)
{
    if (systemError == ENOSPC || systemError == EDQUOT)
        return QStringLiteral("Not enough disk space to save the recording.");
    return QStringLiteral("The recording could not be saved: %1.")
        .arg(systemError ? QString::fromLocal8Bit(std::strerror(systemError)) : detail);
}

TakeFileWriter::TakeFileWriter(QString path, TakeFileFormat format, const sndfilelibrary::Functions &library,
                               sf_private_tag *file)
    : m_path(std::move(path)), m_format(format), m_sf(library), m_file(file)
{}

TakeFileWriter::~TakeFileWriter()
{
    close();
}

void TakeFileWriter::close()
{
    if (m_file) {
        m_sf.sf_close(m_file);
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
        const sf_count_t written = m_sf.sf_writef_float(m_file, buffer.samples.data(), frames);
        m_frames += written;
        if (written != frames) {
            noteWriteFailure(errno);
            return fail(QString::fromUtf8(m_sf.sf_strerror(m_file)));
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
        // Without its resampler no buffer of the take reaches the file: the
        // take says so rather than ending as an empty recording.
        if (const auto &speex = speexdsplibrary::functions(); !speex.loaded) {
            noteFailure(failureText(0, speex.error));
            return fail(speex.error);
        }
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
    const sf_count_t written = m_sf.sf_writef_float(m_file, m_converted.data(), sf_count_t(m_converted.size()));
    m_frames += written;
    if (written != sf_count_t(m_converted.size())) {
        noteWriteFailure(errno);
        return fail(QString::fromUtf8(m_sf.sf_strerror(m_file)));
    }
    return true;
}

void TakeFileWriter::noteWriteFailure(int systemError)
{
    noteFailure(failureText(systemError, QString::fromUtf8(m_sf.sf_strerror(m_file))));
}

void TakeFileWriter::noteFailure(const QString &text)
{
    QMutexLocker lock(&m_failureMutex);
    if (!m_failure)
        m_failure = text;
}

std::optional<QString> TakeFileWriter::failure() const
{
    QMutexLocker lock(&m_failureMutex);
    return m_failure;
}
