#include "floatingbar/views/BarStyleChoice.h"

#include "foundation/OutsideText.h"

#include "floatingbar/FloatingBarSettings.h"

#include "platform/UserDefaults.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

struct BarStyle {
    const char *placement;
    const char *title;
    const char *tooltip;
};

const BarStyle kBarStyles[] = {
    {"bottom", "Floating",
     "A take shows in the bar at the bottom of the screen, notifications at the top right. Click to see it."},
    {"notch", "Island",
     "A take grows out of the top of the screen and notifications drop from it; on a screen without a notch it "
     "shows as Floating. Click to see it."},
    {"glow", "Glow",
     "A soft blue light round the edge of the screen while Vantorix listens, and no bar. Click to see it."},
};

} // namespace

BarStyleChoice::BarStyleChoice(UserDefaults &defaults, QWidget *parent) : QWidget(parent), m_defaults(defaults)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const BarStyle &style : kBarStyles) {
        const QString placement = QString::fromUtf8(style.placement);
        auto *tile = new QPushButton(QString::fromUtf8(style.title), this);
        tile->setObjectName(QStringLiteral("bar-design-") + placement);
        tile->setCheckable(true);
        tile->setToolTip(outsidetext::toolTip(QString::fromUtf8(style.tooltip)));
        tile->setAccessibleName(QString::fromUtf8(style.title) + QStringLiteral(" design"));
        connect(tile, &QPushButton::clicked, this, [this, placement] {
            settings::write(m_defaults, floatingbarsettings::kPlacement, placement);
            refresh();
            Q_EMIT placementChosen(placement);
        });
        row->addWidget(tile);
        m_choices << tile;
    }
    refresh();
}

QStringList BarStyleChoice::placements()
{
    QStringList all;
    for (const BarStyle &style : kBarStyles)
        all << QString::fromUtf8(style.placement);
    return all;
}

void BarStyleChoice::refresh()
{
    const QString placement = settings::read(m_defaults, floatingbarsettings::kPlacement);
    for (QPushButton *tile : std::as_const(m_choices))
        tile->setChecked(tile->objectName() == QStringLiteral("bar-design-") + placement);
}

#include "moc_BarStyleChoice.cpp"
