#pragma once
// The desktop's screens through Qt: frames and work areas (_NET_WORKAREA) in
// the y-up space, the pointer, and as main screen the screen of the active
// window, else the primary one. Linux screens have no camera notch; a notch
// of the given size can be faked on the primary screen for development.

#include "platform/ScreenProvider.h"

#include <QSizeF>
#include <functional>

class QtScreenProvider : public ScreenProvider {
public:
    // fakeNotch: read at every call; an empty size means none.
    explicit QtScreenProvider(std::function<QSizeF()> fakeNotch = {});
    QList<ScreenInfo> screens() const override;
    std::optional<int> mainScreenIndex() const override;
    QPointF pointer() const override;
    ScreenSpace space() const override;

private:
    std::function<QSizeF()> m_fakeNotch;
};
