#pragma once
// A screen in memory: the windows and display tests set, and the frames
// asked for.

#include "platform/desktop/ScreenCapture.h"

#include <functional>
#include <mutex>

class MemoryScreenCapture : public ScreenCapture {
public:
    std::variant<ShareableContent, CaptureError> shareableContent() override
    {
        std::lock_guard lock(m_mutex);
        ++queries;
        if (queryError)
            return *queryError;
        return content;
    }
    std::variant<QImage, CaptureError> captureFrame(const QList<ShareableWindow> &shown, QSize size) override
    {
        std::lock_guard lock(m_mutex);
        frames.append(shown);
        if (frameFor)
            return frameFor(shown, size);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }

    ShareableContent content{{}, QSize(1512, 982)};
    std::optional<CaptureError> queryError;
    // The frame of one call; unset: a white image of the size asked.
    std::function<std::variant<QImage, CaptureError>(const QList<ShareableWindow> &, QSize)> frameFor;
    int queries = 0;
    QList<QList<ShareableWindow>> frames; // the windows each frame showed

private:
    std::mutex m_mutex;
};
