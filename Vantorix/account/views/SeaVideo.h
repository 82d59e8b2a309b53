#pragma once
// The sign-in page's looping, muted video as the module vantorix_sea_video.so
// gives it (Qt Multimedia and its widgets live there): a widget that shows the
// file's pictures, filling its area, and the player's controls. A plain
// abstract class with an inline destructor: the module needs none of the
// program's own symbols.

#include <QString>

class QWidget;

class SeaVideo {
public:
    static constexpr const char *kMakeSymbol = "vantorix_sea_video_make";
    // The video of `file` in a new child widget of `parent` (which owns the
    // widget); the caller owns the SeaVideo, which goes before its parent.
    using Make = SeaVideo *(*)(QWidget *parent, const QString &file);

    virtual ~SeaVideo() = default;
    virtual QWidget *widget() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
};
