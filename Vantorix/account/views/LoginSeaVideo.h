#pragma once
// The left side of the sign-in page: the still "LoginUnderSea" image and, when
// the video resource exists and motion is not reduced, the muted, looping
// video over it. It plays only while shown.

#include <QWidget>

class QMediaPlayer;
class QVideoWidget;

class LoginSeaVideo : public QWidget {
    Q_OBJECT
public:
    LoginSeaVideo(bool reduceMotion, QWidget *parent = nullptr);
    ~LoginSeaVideo() override;
    // The video file, when installed.
    static QString videoPath();
    bool hasPlayer() const { return m_player != nullptr; }
    bool isPlaying() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QMediaPlayer *m_player = nullptr;
    QVideoWidget *m_video = nullptr;
};
