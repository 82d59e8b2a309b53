// The sign-in page's video module (vantorix_sea_video.so), which
// account/views/LoginSeaVideo opens when the page first plays its video: Qt
// MultimediaWidgets lives here, out of the program's start.

#include <QMediaPlayer>
#include <QVideoWidget>

// A widget that shows `player`'s pictures, filling its area (cropped to keep
// their shape); the parent owns it.
extern "C" __attribute__((visibility("default"))) QWidget *vantorix_sea_video_make(QWidget *parent,
                                                                                   QMediaPlayer *player)
{
    auto *video = new QVideoWidget(parent);
    video->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    player->setVideoOutput(video);
    return video;
}
