#include "platform/desktop/linux/QtScreenProvider.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {
// Primary first, then the others in Qt's order.
QList<QScreen *> orderedScreens()
{
    QList<QScreen *> list;
    if (QScreen *p = QGuiApplication::primaryScreen())
        list << p;
    for (QScreen *s : QGuiApplication::screens())
        if (!list.contains(s))
            list << s;
    return list;
}
} // namespace

QtScreenProvider::QtScreenProvider(std::function<QSizeF()> fakeNotch) : m_fakeNotch(std::move(fakeNotch)) {}

ScreenSpace QtScreenProvider::space() const
{
    QScreen *p = QGuiApplication::primaryScreen();
    if (!p)
        return {};
    const QRect g = p->geometry();
    return ScreenSpace{double(g.y() + g.height())};
}

QList<ScreenInfo> QtScreenProvider::screens() const
{
    const ScreenSpace sp = space();
    QList<ScreenInfo> out;
    const QList<QScreen *> list = orderedScreens();
    for (int i = 0; i < list.size(); ++i) {
        QScreen *s = list.at(i);
        ScreenInfo info;
        info.name = s->name();
        info.frame = sp.fromWindowSystem(QRectF(s->geometry()));
        info.visibleFrame = sp.fromWindowSystem(QRectF(s->availableGeometry()));
        if (i == 0 && m_fakeNotch) {
            const QSizeF notch = m_fakeNotch();
            if (notch.width() > 0 && notch.height() > 0) {
                const double side = (info.frame.width() - notch.width()) / 2.0;
                const double top = info.frame.y() + info.frame.height() - notch.height();
                info.safeAreaTop = notch.height();
                info.auxiliaryTopLeft = QRectF(info.frame.x(), top, side, notch.height());
                info.auxiliaryTopRight = QRectF(info.frame.x() + side + notch.width(), top, side, notch.height());
            }
        }
        out << info;
    }
    return out;
}

std::optional<int> QtScreenProvider::mainScreenIndex() const
{
    const QList<QScreen *> list = orderedScreens();
    if (list.isEmpty())
        return std::nullopt;
    QScreen *main = nullptr;
    if (QWindow *w = QGuiApplication::focusWindow())
        main = w->screen();
    if (!main)
        main = list.first();
    const int i = int(list.indexOf(main));
    return i < 0 ? std::optional<int>(0) : std::optional<int>(i);
}

QPointF QtScreenProvider::pointer() const
{
    return space().fromWindowSystem(QPointF(QCursor::pos()));
}
