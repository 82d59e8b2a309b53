#pragma once
#include "platform/ScreenProvider.h"

// Tests: screens, pointer and main screen set by hand.
class MemoryScreenProvider : public ScreenProvider {
public:
    MemoryScreenProvider();
    QList<ScreenInfo> screens() const override { return m_screens; }
    std::optional<int> mainScreenIndex() const override { return m_main; }
    QPointF pointer() const override { return m_pointer; }
    ScreenSpace space() const override;

    void setScreens(QList<ScreenInfo> screens) { m_screens = std::move(screens); }
    void setMainScreenIndex(std::optional<int> index) { m_main = index; }
    void setPointer(QPointF p) { m_pointer = p; }

    // A plain screen; with a notch of the given size at the top centre.
    static ScreenInfo plainScreen(const QString &name, QRectF frame, double menuBar = 0);
    static ScreenInfo notchedScreen(const QString &name, QRectF frame, double notchWidth, double notchHeight);

private:
    QList<ScreenInfo> m_screens;
    std::optional<int> m_main;
    QPointF m_pointer;
};
