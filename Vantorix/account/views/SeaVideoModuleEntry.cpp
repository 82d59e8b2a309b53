// The sign-in page's video module (vantorix_sea_video.so), which
// account/views/LoginSeaVideo opens when the page first plays its video: Qt
// Multimedia and MultimediaWidgets live here, out of the program's start.

#include "account/views/SeaVideo.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoWidget>

#include <type_traits>

namespace {

// The player and its muted output belong to the video's widget.
class QtSeaVideo final : public SeaVideo {
public:
    QtSeaVideo(QWidget *parent, const QString &file) : m_widget(new QVideoWidget(parent))
    {
        m_widget->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        m_player = new QMediaPlayer(m_widget);
        auto *audio = new QAudioOutput(m_widget);
        audio->setMuted(true);
        m_player->setAudioOutput(audio);
        m_player->setLoops(QMediaPlayer::Infinite);
        m_player->setVideoOutput(m_widget);
        m_player->setSource(QUrl::fromLocalFile(file));
    }
    ~QtSeaVideo() override
    {
        if (m_widget)
            m_player->stop();
    }
    QWidget *widget() const override { return m_widget; }
    void play() override
    {
        if (m_widget)
            m_player->play();
    }
    void pause() override
    {
        if (m_widget)
            m_player->pause();
    }
    bool isPlaying() const override { return m_widget && m_player->playbackState() == QMediaPlayer::PlayingState; }

private:
    QPointer<QVideoWidget> m_widget;
    QMediaPlayer *m_player = nullptr;
};

} // namespace

extern "C" __attribute__((visibility("default"))) SeaVideo *vantorix_sea_video_make(QWidget *parent,
                                                                                    const QString &file)
{
    static_assert(std::is_same_v<decltype(&vantorix_sea_video_make), SeaVideo::Make>);
    return new QtSeaVideo(parent, file);
}
