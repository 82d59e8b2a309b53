#pragma once
// The left side of the sign-in page: the still "LoginUnderSea" image and, when
// the video resource exists and motion is not reduced, the muted, looping
// video over it. It plays only while shown. The video (its player and widget)
// comes from the module vantorix_sea_video.so beside the program (Qt Multimedia
// and MultimediaWidgets), opened when the page is made with its video; without
// it the page shows the still.

#include "account/views/SeaVideo.h"

#include "platform/linux/ModuleLoader.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class LoginSeaVideo : public QWidget {
    Q_OBJECT
public:
    LoginSeaVideo(bool reduceMotion, QWidget *parent = nullptr);
    // The same with another video file and module files (tests).
    LoginSeaVideo(bool reduceMotion, const QString &video, QStringList moduleFiles, QWidget *parent = nullptr);
    ~LoginSeaVideo() override;
    // The video file, when installed.
    static QString videoPath();
    // The video module beside the program.
    static QStringList defaultModuleFiles();
    bool hasPlayer() const { return m_player != nullptr; }
    bool isPlaying() const;
    // Why the video is not shown although it is installed; empty otherwise.
    QString videoError() const { return m_videoError; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ModuleLoader m_module;
    std::unique_ptr<SeaVideo> m_player;
    QString m_videoError;
};
