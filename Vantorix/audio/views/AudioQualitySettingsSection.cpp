#include "audio/views/AudioQualitySettingsSection.h"

#include "audio/views/AudioQualitySectionAccessible.h"

#include "settings/core/FormatByteCount.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace audioquality {

namespace {
constexpr int kMargin = 16;
constexpr int kRowHeight = 76;
constexpr int kRowGap = 8;
constexpr int kInset = 12;
constexpr int kRadius = 10;

const QString kExplanation = QStringLiteral(
    "Choose how recordings are saved on disk and uploaded to your transcription history. Live transcription "
    "always streams at 16 kHz to keep latency low — this only affects the saved file.");
const QString kInfo = QStringLiteral("New setting takes effect on the next recording.");
} // namespace

QString sizeLine(AudioQualityPreset preset)
{
    return QStringLiteral("~") + formatByteCount(sizeFor17Seconds(preset)) + QStringLiteral(" / 17s");
}

SectionLayout layoutSection(int width)
{
    SectionLayout l;
    const int inner = std::max(120, width - 2 * kMargin);
    int y = kMargin;
    l.title = QRect(kMargin, y, inner, 18);
    y += 26;
    l.explanation = QRect(kMargin, y, inner, 44);
    y += 52;
    for (int i = 0; i < allCases().size(); ++i) {
        l.rows.append(QRect(kMargin, y, inner, kRowHeight));
        y += kRowHeight + kRowGap;
    }
    l.info = QRect(kMargin, y + 4, inner, 18);
    l.height = y + 4 + 18 + kMargin;
    return l;
}

} // namespace audioquality

AudioQualitySettingsSection::AudioQualitySettingsSection(UserDefaults &settings, QWidget *parent)
    : QWidget(parent), m_model(settings)
{
    AudioQualitySectionAccessible::installFactory();
    setMinimumWidth(360);
    // Read out by its title: it names the group and its radio buttons.
    setAccessibleName(QStringLiteral("Audio quality"));
}

QString AudioQualitySettingsSection::explanation()
{
    return audioquality::kExplanation;
}

QRect AudioQualitySettingsSection::rowRect(int index) const
{
    const auto rows = audioquality::layoutSection(width()).rows;
    return index >= 0 && index < rows.size() ? rows.at(index) : QRect();
}

bool AudioQualitySettingsSection::isRowSelected(int index) const
{
    const auto all = audioquality::allCases();
    return index >= 0 && index < all.size() && m_model.isSelected(all.at(index));
}

QSize AudioQualitySettingsSection::sizeHint() const
{
    return QSize(520, audioquality::layoutSection(520).height);
}

void AudioQualitySettingsSection::selectRow(int index)
{
    const auto all = audioquality::allCases();
    if (index < 0 || index >= all.size())
        return;
    m_model.choose(all.at(index));
    update();
    if (QAccessible::isActive()) {
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent changed(this, checked);
        changed.setChild(index);
        QAccessible::updateAccessibility(&changed);
    }
}

void AudioQualitySettingsSection::showEvent(QShowEvent *event)
{
    m_model.refresh(); // a preset stored meanwhile shows up
    QWidget::showEvent(event);
}

void AudioQualitySettingsSection::resizeEvent(QResizeEvent *event)
{
    setMinimumHeight(audioquality::layoutSection(width()).height);
    QWidget::resizeEvent(event);
}

void AudioQualitySettingsSection::mousePressEvent(QMouseEvent *event)
{
    const auto layout = audioquality::layoutSection(width());
    for (int i = 0; i < layout.rows.size(); ++i)
        if (layout.rows.at(i).contains(event->position().toPoint())) {
            selectRow(i);
            return;
        }
    QWidget::mousePressEvent(event);
}

void AudioQualitySettingsSection::paintEvent(QPaintEvent *)
{
    using namespace audioquality;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const QColor text = pal.color(QPalette::WindowText);
    QColor secondary = text;
    secondary.setAlphaF(0.6f);
    const QColor accent = pal.color(QPalette::Highlight);
    const auto layout = layoutSection(width());

    QFont titleFont = font();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(secondary);
    p.drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("AUDIO QUALITY"));

    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);
    p.drawText(layout.explanation, Qt::AlignLeft | Qt::TextWordWrap, kExplanation);

    const auto all = allCases();
    for (int i = 0; i < all.size(); ++i) {
        const AudioQualityPreset preset = all.at(i);
        const QRectF card = QRectF(layout.rows.at(i)).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool selected = m_model.isSelected(preset);
        QColor fill = selected ? accent : pal.color(QPalette::Base);
        fill.setAlphaF(selected ? 0.08f : 0.7f);
        QColor outline = selected ? accent : text;
        outline.setAlphaF(selected ? 0.4f : 0.06f);
        QPainterPath path;
        path.addRoundedRect(card, kRadius, kRadius);
        p.fillPath(path, fill);
        p.setPen(QPen(outline, 1));
        p.drawPath(path);

        const QRect inner = layout.rows.at(i).adjusted(kInset, kInset, -kInset, -kInset);
        // radio
        const QRectF radio(inner.left(), inner.top() + 1, 14, 14);
        p.setPen(QPen(selected ? accent : secondary, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(radio);
        if (selected) {
            p.setBrush(accent);
            p.drawEllipse(radio.adjusted(3.5, 3.5, -3.5, -3.5));
            p.setBrush(Qt::NoBrush);
        }
        const int x = inner.left() + 24;
        QFont rowTitle = font();
        rowTitle.setPixelSize(13);
        rowTitle.setWeight(QFont::DemiBold);
        p.setFont(rowTitle);
        p.setPen(text);
        const QString title = audioquality::title(preset);
        p.drawText(QRect(x, inner.top(), inner.width() - 24, 18), Qt::AlignLeft | Qt::AlignVCenter, title);
        if (preset == AudioQualityPreset::Compact16k) {
            const int tx = x + QFontMetrics(rowTitle).horizontalAdvance(title) + 8;
            p.setFont(small);
            const QString badge = QStringLiteral("Recommended");
            const QRect b(tx, inner.top() + 1, QFontMetrics(small).horizontalAdvance(badge) + 12, 16);
            QColor badgeFill = accent;
            badgeFill.setAlphaF(0.15f);
            QPainterPath bp;
            bp.addRoundedRect(b, 8, 8);
            p.fillPath(bp, badgeFill);
            p.setPen(accent);
            p.drawText(b, Qt::AlignCenter, badge);
        }
        p.setFont(small);
        p.setPen(secondary);
        p.drawText(QRect(x, inner.top() + 20, inner.width() - 24, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   description(preset));
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(11);
        p.setFont(mono);
        p.drawText(QRect(x, inner.top() + 37, inner.width() - 24, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   sizeLine(preset));
    }

    p.setFont(small);
    p.setPen(secondary);
    const QRect info = layout.info;
    p.drawEllipse(QRectF(info.left(), info.top() + 3, 12, 12));
    p.drawText(QRectF(info.left(), info.top() + 3, 12, 12), Qt::AlignCenter, QStringLiteral("i"));
    p.drawText(info.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, kInfo);
}

#include "moc_AudioQualitySettingsSection.cpp"
