#pragma once
// Records every address it is asked to open; answers with `succeeds`.

#include "platform/UrlOpener.h"

#include <QList>

class MemoryUrlOpener : public UrlOpener {
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return succeeds;
    }
    QList<QUrl> opened;
    bool succeeds = true;
};
