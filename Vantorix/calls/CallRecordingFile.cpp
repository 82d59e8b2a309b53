#include "calls/CallRecordingFile.h"

#include "platform/audio/linux/AdtsAacWriter.h"

#include <algorithm>

std::unique_ptr<CallRecordingFile> CallRecordingFile::create(const QString &path, QString *error)
{
    auto writer = AdtsAacWriter::create(path, kRate, error);
    if (!writer)
        return nullptr;
    std::unique_ptr<CallRecordingFile> file(new CallRecordingFile);
    file->m_writer = std::move(writer);
    file->m_path = path;
    return file;
}

CallRecordingFile::~CallRecordingFile()
{
    close();
}

bool CallRecordingFile::write(const std::vector<float> &microphone, const std::vector<float> &call, QString *error)
{
    const size_t n = std::min(microphone.size(), call.size());
    if (n == 0 || !m_writer)
        return true;
    if (!m_writer->write(microphone.data(), call.data(), int(n), error))
        return false;
    m_frames += qint64(n);
    return true;
}

void CallRecordingFile::close()
{
    if (m_writer) {
        m_writer->close();
        m_writer.reset();
    }
}
