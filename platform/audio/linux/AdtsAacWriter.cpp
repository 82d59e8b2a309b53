#include "platform/audio/linux/AdtsAacWriter.h"
#include "platform/RegularFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "platform/linux/SonameLibrary.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// FFmpeg's libraries are opened at the first recording or decoding, not at
// the program's start: libavcodec brings some sixty libraries of codecs,
// graphics and video acceleration with it, about 10 MB resident and 10 ms of
// loading at every launch for a feature used only while a call is recorded.
// The names are the sonames the build linked against (CMake reads them).
#define VANTORIX_AV_FUNCTIONS(X)                                                                                       \
    X(avcodec, avcodec_find_encoder)                                                                                   \
    X(avcodec, avcodec_find_decoder)                                                                                   \
    X(avcodec, avcodec_alloc_context3)                                                                                 \
    X(avcodec, avcodec_free_context)                                                                                   \
    X(avcodec, avcodec_open2)                                                                                          \
    X(avcodec, avcodec_send_frame)                                                                                     \
    X(avcodec, avcodec_receive_packet)                                                                                 \
    X(avcodec, avcodec_send_packet)                                                                                    \
    X(avcodec, avcodec_receive_frame)                                                                                  \
    X(avcodec, av_packet_alloc)                                                                                        \
    X(avcodec, av_packet_free)                                                                                         \
    X(avcodec, av_packet_unref)                                                                                        \
    X(avcodec, av_parser_init)                                                                                         \
    X(avcodec, av_parser_parse2)                                                                                       \
    X(avcodec, av_parser_close)                                                                                        \
    X(avutil, av_strerror)                                                                                             \
    X(avutil, av_frame_alloc)                                                                                          \
    X(avutil, av_frame_free)                                                                                           \
    X(avutil, av_frame_get_buffer)                                                                                     \
    X(avutil, av_frame_make_writable)                                                                                  \
    X(avutil, av_channel_layout_default)                                                                               \
    X(avutil, av_channel_layout_copy)

struct AvLibraries {
#define VANTORIX_AV_MEMBER(lib, name) decltype(&::name) name = nullptr;
    VANTORIX_AV_FUNCTIONS(VANTORIX_AV_MEMBER)
#undef VANTORIX_AV_MEMBER
    bool loaded = false;
    QString error;
};

AvLibraries openAvLibraries()
{
    AvLibraries a;
    const QString what = QStringLiteral("the AAC encoder's library");
    SonameLibrary avutil(VANTORIX_AVUTIL_SONAME, what);
    SonameLibrary avcodec(VANTORIX_AVCODEC_SONAME, what);
#define VANTORIX_AV_RESOLVE(lib, name) lib.resolve(a.name, #name);
    VANTORIX_AV_FUNCTIONS(VANTORIX_AV_RESOLVE)
#undef VANTORIX_AV_RESOLVE
    a.loaded = avutil.complete() && avcodec.complete();
    a.error = avutil.complete() ? avcodec.error() : avutil.error();
    // The libraries stay loaded for the rest of the run.
    return a;
}

const AvLibraries &av()
{
    static const AvLibraries libraries = openAvLibraries();
    return libraries;
}

QString avText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av().av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The ADTS sampling frequency index of a rate (15: none).
int adtsRateIndex(int rate)
{
    static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};
    for (int i = 0; i < 13; ++i)
        if (rates[i] == rate)
            return i;
    return 15;
}

} // namespace

struct AdtsAacWriter::Codec {
    AVCodecContext *context = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    std::vector<float> held[2];
    int rateIndex = 15;
    ~Codec()
    {
        av().av_packet_free(&packet);
        av().av_frame_free(&frame);
        av().avcodec_free_context(&context);
    }
};

std::unique_ptr<AdtsAacWriter> AdtsAacWriter::create(const QString &path, int sampleRate, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!av().loaded)
        return fail(av().error);
    std::unique_ptr<AdtsAacWriter> w(new AdtsAacWriter);
    w->m_codec = std::make_unique<Codec>();
    Codec &c = *w->m_codec;
    c.rateIndex = adtsRateIndex(sampleRate);
    const AVCodec *codec = av().avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec || c.rateIndex == 15)
        return fail(QStringLiteral("no AAC encoder for %1 Hz").arg(sampleRate));
    c.context = av().avcodec_alloc_context3(codec);
    c.frame = av().av_frame_alloc();
    c.packet = av().av_packet_alloc();
    if (!c.context || !c.frame || !c.packet)
        return fail(QStringLiteral("out of memory"));
    c.context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c.context->sample_rate = sampleRate;
    c.context->bit_rate = kBitRate;
    c.context->profile = FF_PROFILE_AAC_LOW;
    av().av_channel_layout_default(&c.context->ch_layout, 2);
    if (const int r = av().avcodec_open2(c.context, codec, nullptr); r < 0)
        return fail(QStringLiteral("the AAC encoder could not be opened: %1").arg(avText(r)));
    c.frame->format = AV_SAMPLE_FMT_FLTP;
    c.frame->sample_rate = sampleRate;
    av().av_channel_layout_copy(&c.frame->ch_layout, &c.context->ch_layout);
    c.frame->nb_samples = c.context->frame_size;
    if (av().av_frame_get_buffer(c.frame, 0) < 0)
        return fail(QStringLiteral("out of memory"));
    const QByteArray local = QFile::encodeName(path);
    w->m_fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (w->m_fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(w->m_fd, &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(w->m_fd, 0600); // whatever the umask left
    w->m_regular = S_ISREG(st.st_mode);
    return w;
}

AdtsAacWriter::~AdtsAacWriter()
{
    close();
}

bool AdtsAacWriter::writeOut(const unsigned char *data, int size, QString *error)
{
    // The 7-byte ADTS header: MPEG-4, layer 0, no CRC, AAC LC, the rate, two channels.
    const int length = size + 7;
    unsigned char header[7];
    header[0] = 0xFF;
    header[1] = 0xF1;
    header[2] = static_cast<unsigned char>(((FF_PROFILE_AAC_LOW) << 6) | (m_codec->rateIndex << 2) | (2 >> 2));
    header[3] = static_cast<unsigned char>(((2 & 3) << 6) | ((length >> 11) & 0x03));
    header[4] = static_cast<unsigned char>((length >> 3) & 0xFF);
    header[5] = static_cast<unsigned char>(((length & 7) << 5) | 0x1F);
    header[6] = 0xFC;
    std::vector<unsigned char> frame(header, header + 7);
    frame.insert(frame.end(), data, data + size);
    size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::write(m_fd, frame.data() + done, frame.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            // A partly written frame is cut back, so the file still ends on a whole one.
            if (done > 0 && m_regular)
                (void)::ftruncate(m_fd, ::lseek(m_fd, -off_t(done), SEEK_CUR));
            m_failed = true;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool AdtsAacWriter::encodeHeld(bool flush, QString *error)
{
    Codec &c = *m_codec;
    const int size = c.context->frame_size;
    auto drain = [&]() -> bool {
        while (true) {
            const int r = av().avcodec_receive_packet(c.context, c.packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0) {
                if (error)
                    *error = avText(r);
                return false;
            }
            const bool ok = writeOut(c.packet->data, c.packet->size, error);
            av().av_packet_unref(c.packet);
            if (!ok)
                return false;
        }
    };
    size_t offset = 0;
    while (c.held[0].size() - offset >= size_t(size) || (flush && c.held[0].size() > offset)) {
        const int n = int(std::min(c.held[0].size() - offset, size_t(size)));
        if (av().av_frame_make_writable(c.frame) < 0)
            return false;
        c.frame->nb_samples = n;
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy(c.frame->data[ch], c.held[ch].data() + offset, sizeof(float) * size_t(n));
        offset += size_t(n);
        if (const int r = av().avcodec_send_frame(c.context, c.frame); r < 0) {
            if (error)
                *error = avText(r);
            return false;
        }
        if (!drain())
            return false;
    }
    for (auto &h : c.held)
        h.erase(h.begin(), h.begin() + qsizetype(offset));
    if (flush) {
        av().avcodec_send_frame(c.context, nullptr);
        return drain();
    }
    return true;
}

bool AdtsAacWriter::write(const float *left, const float *right, int n, QString *error)
{
    if (m_fd < 0 || m_failed || n <= 0) {
        if (m_failed && error)
            *error = QStringLiteral("the file could not be written before");
        return !m_failed;
    }
    m_codec->held[0].insert(m_codec->held[0].end(), left, left + n);
    m_codec->held[1].insert(m_codec->held[1].end(), right, right + n);
    if (!encodeHeld(false, error))
        return false;
    m_frames += n;
    return true;
}

bool AdtsAacWriter::close(QString *error)
{
    if (m_fd < 0)
        return true;
    bool ok = true;
    if (!m_failed)
        ok = encodeHeld(true, error);
    if (::close(m_fd) != 0)
        ok = false;
    m_fd = -1;
    return ok;
}

DecodedAac decodeAdtsAacFile(const QString &path)
{
    DecodedAac out;
    if (!av().loaded)
        return out;
    // A recording of a few hours is some hundred megabytes.
    const std::optional<QByteArray> read = regularfile::read(path, 1024LL * 1024 * 1024).bytes;
    if (!read)
        return out;
    const QByteArray &bytes = *read;
    const AVCodec *codec = av().avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecParserContext *parser = av().av_parser_init(AV_CODEC_ID_AAC);
    AVCodecContext *context = codec ? av().avcodec_alloc_context3(codec) : nullptr;
    AVPacket *packet = av().av_packet_alloc();
    AVFrame *frame = av().av_frame_alloc();
    if (parser && context && packet && frame && av().avcodec_open2(context, codec, nullptr) >= 0) {
        auto take = [&] {
            while (av().avcodec_receive_frame(context, frame) >= 0) {
                out.sampleRate = frame->sample_rate;
                out.channels = frame->ch_layout.nb_channels;
                const auto *l = reinterpret_cast<const float *>(frame->extended_data[0]);
                const auto *r = reinterpret_cast<const float *>(frame->extended_data[out.channels > 1 ? 1 : 0]);
                if (frame->format == AV_SAMPLE_FMT_FLTP) {
                    out.left.insert(out.left.end(), l, l + frame->nb_samples);
                    out.right.insert(out.right.end(), r, r + frame->nb_samples);
                }
            }
        };
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
        int left = int(bytes.size());
        while (left > 0) {
            const int used = av().av_parser_parse2(parser, context, &packet->data, &packet->size, data, left,
                                                   AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0)
                break;
            data += used;
            left -= used;
            if (packet->size > 0 && av().avcodec_send_packet(context, packet) >= 0)
                take();
        }
        av().av_parser_parse2(parser, context, &packet->data, &packet->size, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE,
                              0);
        // What the parser still holds is decoded only up to the end of its first frame, and only when that frame is whole.
        const int length = packet->size >= 7
            ? (((packet->data[3] & 0x03) << 11) | (packet->data[4] << 3) | (packet->data[5] >> 5))
            : 0;
        if (length >= 7 && packet->size >= length) {
            packet->size = length;
            if (av().avcodec_send_packet(context, packet) >= 0)
                take();
        }
        av().avcodec_send_packet(context, nullptr);
        take();
    }
    av().av_frame_free(&frame);
    av().av_packet_free(&packet);
    av().avcodec_free_context(&context);
    av().av_parser_close(parser);
    return out;
}

std::optional<double> adtsAacDuration(const QString &path)
{
    static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};
    QFile file;
    if (!regularfile::open(file, path, regularfile::kAnySize))
        return std::nullopt;
    const qint64 size = file.size();
    qint64 at = 0;
    qint64 frames = 0;
    int rate = 0;
    unsigned char h[7];
    while (at + 7 <= size && file.seek(at) && file.read(reinterpret_cast<char *>(h), 7) == 7) {
        if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0)
            break;
        const int index = (h[2] >> 2) & 0x0F;
        const int length = ((h[3] & 0x03) << 11) | (h[4] << 3) | (h[5] >> 5);
        if (index > 12 || length < 7 || at + length > size)
            break; // a cut frame ends the file
        rate = rates[index];
        frames += (h[6] & 0x03) + 1;
        at += length;
    }
    if (frames == 0 || rate <= 0)
        return std::nullopt;
    return double(frames) * 1024.0 / rate;
}
