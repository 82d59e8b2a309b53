#include "desktop/views/SidebarQuickRow.h"

#include "foundation/OutsideText.h"

#include "desktop/QuickRowTexts.h"
#include "desktop/views/DesktopPalette.h"
#include "settings/components/views/DesktopSymbol.h"

#include "hotkeys/views/ShortcutKeycaps.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

// A plain button with the row's rounded, hairline-outlined backing: a
// stronger fill while the pointer is over it.
class QuickRowTile : public QAbstractButton {
public:
    explicit QuickRowTile(QWidget *parent) : QAbstractButton(parent)
    {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
    }
    std::function<void(QPainter &, const QRectF &)> picture;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(path, desktoppalette::primary(this, underMouse() ? 0.08 : 0.05));
        p.setPen(QPen(desktoppalette::hairline(this), 1));
        p.drawPath(path);
        if (picture)
            picture(p, QRectF(rect()));
    }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QAbstractButton::event(e);
    }
};

class QuickRowDot : public QWidget {
public:
    QuickRowDot(bool chat, QWidget *parent) : QWidget(parent), m_chat(chat) { setFixedSize(5, 5); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_chat ? desktoppalette::chatAmber(this) : desktoppalette::accentBlue());
        p.drawEllipse(rect());
    }

private:
    bool m_chat;
};

class QuickRowGlyph : public QWidget {
public:
    QuickRowGlyph(bool divider, QWidget *parent) : QWidget(parent), m_divider(divider)
    {
        if (divider)
            setFixedSize(1, 14);
        else
            setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (m_divider) {
            p.fillRect(rect(), desktoppalette::hairline(this));
            return;
        }
        desktopsymbol::paint(p, rect(), QStringLiteral("keyboard"), desktoppalette::secondary(this), 16);
    }

private:
    bool m_divider;
};

QWidget *quickRowGroup(bool chat, ShortcutKeycaps *caps, QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new QuickRowDot(chat, group));
    caps->setParent(group);
    row->addWidget(caps);
    return group;
}

void paintBarDesign(QPainter &p, const QRectF &tile, FloatingBarPlacement placement, const QWidget *w)
{
    const QRectF screen(tile.center().x() - 18, tile.center().y() - 12, 36, 24);
    const double W = screen.width();
    const double H = screen.height();
    QPainterPath outline;
    outline.addRoundedRect(screen, 0.2 * H, 0.2 * H);
    QLinearGradient gradient(screen.topLeft(), screen.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgbF(0.42f, 0.47f, 0.58f));
    gradient.setColorAt(1, QColor::fromRgbF(0.25f, 0.28f, 0.36f));
    p.save();
    p.fillPath(outline, gradient);
    p.setClipPath(outline);
    const QColor accent = desktoppalette::adaptiveAccentBlue(w);
    switch (placement) {
    case FloatingBarPlacement::Notch: {
        const QRectF island(screen.center().x() - 0.23 * W, screen.top(), 0.46 * W, 0.24 * H);
        QPainterPath shape;
        shape.addRoundedRect(island.adjusted(0, -0.12 * H, 0, 0), 0.12 * H, 0.12 * H);
        p.fillPath(shape, Qt::black);
        const double barHeight = std::max(0.06 * H, 1.0);
        const QRectF bar(screen.center().x() - 0.15 * W, island.bottom() + 0.07 * H, 0.3 * W, barHeight);
        QPainterPath capsule;
        capsule.addRoundedRect(bar, barHeight / 2, barHeight / 2);
        p.fillPath(capsule, accent);
        break;
    }
    case FloatingBarPlacement::Bottom: {
        const QRectF bar(screen.center().x() - 0.21 * W, screen.bottom() - 0.12 * H - 0.2 * H, 0.42 * W, 0.2 * H);
        QPainterPath capsule;
        capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
        p.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.85f));
        p.setPen(QPen(accent, 0.9));
        p.drawPath(capsule);
        break;
    }
    case FloatingBarPlacement::Glow: {
        QColor wide = desktoppalette::accentBlue();
        wide.setAlphaF(0.45f);
        p.setPen(QPen(wide, 0.14 * H));
        p.drawPath(outline);
        p.setPen(QPen(accent, 0.08 * H));
        p.drawPath(outline);
        break;
    }
    }
    p.restore();
    p.setPen(QPen(desktoppalette::primary(w, 0.22), 1));
    p.drawPath(outline);
}

} // namespace

SidebarQuickRow::SidebarQuickRow(std::function<void()> openShortcuts, std::function<void()> openDesign, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_shortcuts = new QuickRowTile(this);
    m_shortcuts->setAccessibleName(QStringLiteral("Shortcuts"));
    m_shortcuts->setAccessibleDescription(QStringLiteral("Opens Settings, Shortcuts"));
    m_shortcuts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *content = new QHBoxLayout(m_shortcuts);
    content->setContentsMargins(10, 0, 10, 0);
    content->setSpacing(8);
    m_keyboard = new QuickRowGlyph(false, m_shortcuts);
    m_dictationCaps = new ShortcutKeycaps(VoiceHotkeyShortcut(), 11);
    m_chatCaps = new ShortcutKeycaps(VoiceHotkeyShortcut(), 11);
    m_dictationGroup = quickRowGroup(false, m_dictationCaps, m_shortcuts);
    m_divider = new QuickRowGlyph(true, m_shortcuts);
    m_chatGroup = quickRowGroup(true, m_chatCaps, m_shortcuts);
    content->addWidget(m_keyboard);
    content->addWidget(m_dictationGroup);
    content->addWidget(m_divider);
    content->addWidget(m_chatGroup);
    content->addStretch(1);
    row->addWidget(m_shortcuts, 1);
    auto *design = new QuickRowTile(this);
    design->setFixedWidth(56);
    design->setAccessibleName(QStringLiteral("Design"));
    design->setAccessibleDescription(QStringLiteral("Opens Settings, General"));
    m_design = design;
    row->addWidget(m_design);
    connect(m_shortcuts, &QAbstractButton::clicked, this, [openShortcuts] {
        if (openShortcuts)
            openShortcuts();
    });
    connect(m_design, &QAbstractButton::clicked, this, [openDesign] {
        if (openDesign)
            openDesign();
    });
    setPlacement(FloatingBarPlacement::Notch);
}

void SidebarQuickRow::setShortcuts(const VoiceHotkeyShortcut &dictation, const VoiceHotkeyShortcut &chat)
{
    m_dictationCaps->setShortcut(dictation);
    m_chatCaps->setShortcut(chat);
    m_shortcuts->setToolTip(
        outsidetext::toolTip(quickrowtexts::shortcutsTooltip(dictation.keycapLabels(), chat.keycapLabels())));
    // Screen readers get the value and the hint as the description.
    m_shortcuts->setAccessibleDescription(
        quickrowtexts::shortcutsAccessibleValue(dictation.displayString(), chat.displayString())
        + QStringLiteral(". Opens Settings, Shortcuts"));
    arrange();
    // New key caps are laid out on the next turn of the event loop: measure again then.
    QMetaObject::invokeMethod(this, &SidebarQuickRow::arrange, Qt::QueuedConnection);
}

void SidebarQuickRow::setPlacement(FloatingBarPlacement placement)
{
    m_design->setToolTip(outsidetext::toolTip(quickrowtexts::designTooltip(placement)));
    m_design->setAccessibleDescription(quickrowtexts::placementName(placement)
                                       + QStringLiteral(". Opens Settings, General"));
    static_cast<QuickRowTile *>(m_design)->picture = [this, placement](QPainter &p, const QRectF &r) {
        paintBarDesign(p, r, placement, this);
    };
    m_design->update();
}

void SidebarQuickRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void SidebarQuickRow::arrange()
{
    // The button takes what the design tile leaves; its content is padded 10 each side.
    const int available = width() - 8 - m_design->width() - 20;
    const int dictation = m_dictationGroup->sizeHint().width();
    const int both = dictation + 8 + 1 + 8 + m_chatGroup->sizeHint().width();
    const int full = m_keyboard->sizeHint().width() + 8 + both;
    m_arrangement = available >= full ? 3 : available >= both ? 2 : 1;
    m_keyboard->setVisible(m_arrangement == 3);
    m_divider->setVisible(m_arrangement >= 2);
    m_chatGroup->setVisible(m_arrangement >= 2);
}

#include "moc_SidebarQuickRow.cpp"
