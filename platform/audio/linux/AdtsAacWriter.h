#pragma once
// A two-channel AAC file in ADTS framing (a plain ".aac" stream), written by
// FFmpeg's own AAC encoder at 64 kbit/s. Each frame carries its own header, so
// a file cut by a crash decodes up to its last whole frame.
//
// Blocks are two planar channels of 32-bit float; frames() counts the frames
// handed to write(). The file is made user-only (0600).

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AdtsAacWriter {
public:
    static constexpr int kBitRate = 64000;

    // Null with the reason in *error when the file or the encoder cannot be made.
    static std::unique_ptr<AdtsAacWriter> create(const QString &path, int sampleRate, QString *error);
    ~AdtsAacWriter();

    // Appends n frames; false with the reason when the file cannot be written
    // (frames() then stays as it was).
    bool write(const float *left, const float *right, int n, QString *error);
    // Encodes what is held and closes the file; false when the end could not be written.
    bool close(QString *error = nullptr);
    qint64 frames() const { return m_frames; }

private:
    struct Codec;
    AdtsAacWriter() = default;
    bool encodeHeld(bool flush, QString *error);
    bool writeOut(const unsigned char *data, int size, QString *error);

    std::unique_ptr<Codec> m_codec;
    int m_fd = -1;
    qint64 m_frames = 0;
    bool m_failed = false;
    bool m_regular = true;
};

// The samples of an ADTS AAC file, one array per channel; decodes whole frames
// and stops at a cut one. Empty channels when nothing could be read.
struct DecodedAac {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> left;
    std::vector<float> right;
};
DecodedAac decodeAdtsAacFile(const QString &path);
// The length of an ADTS AAC file's whole frames in seconds (headers only, nothing
// decoded); none when the file cannot be read or holds no frame.
std::optional<double> adtsAacDuration(const QString &path);
