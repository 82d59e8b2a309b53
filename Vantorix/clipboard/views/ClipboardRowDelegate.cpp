#include "clipboard/views/ClipboardRowDelegate.h"

#include "clipboard/ClipboardPanelModel.h"
#include "clipboard/ClipboardRowText.h"
#include "clipboard/RowHover.h"
#include "clipboard/views/PanelGlyph.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kRowBlue(0, 122, 255);
const QColor kFolderOrange(255, 149, 0);

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

QFont sized(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal, bool mono = false)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    if (mono)
        f.setStyleHint(QFont::Monospace);
    return f;
}
} // namespace

ClipboardRowDelegate::ClipboardRowDelegate(ClipboardPanelModel &model, Clock &clock, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_clock(clock)
{}

QRect ClipboardRowDelegate::deleteButtonRect(const QRect &row)
{
    return QRect(row.right() - 8 - 16, row.center().y() - 8, 16, 16);
}

QSize ClipboardRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    const bool image = row >= 0 && row < m_model.items().size()
        && m_model.items().at(row).contentType == ClipboardContentType::Image;
    return {option.rect.width(), (image ? kImageRowHeight : kTextRowHeight) + 4};
}

void ClipboardRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    if (row < 0 || row >= m_model.items().size())
        return;
    const ClipboardItem &item = m_model.items().at(row);
    const bool selected = row == m_model.selectedIndex();
    const bool hovered = row == m_model.hover().hoveredRow();
    const bool rested = row == m_model.hover().restedRow();
    const QPalette &pal = option.palette;
    const QColor primary = pal.color(QPalette::WindowText);
    const QColor secondary = pal.color(QPalette::PlaceholderText);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect box = option.rect.adjusted(0, 2, 0, -2);
    if (selected) {
        p->setPen(QPen(withAlpha(kRowBlue, 0.3), 1));
        p->setBrush(withAlpha(kRowBlue, 0.12));
    } else {
        p->setPen(Qt::NoPen);
        p->setBrush(hovered ? withAlpha(primary, 0.04) : QColor(Qt::transparent));
    }
    p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    const QRect inner = box.adjusted(8, 4, -8, -4);
    int x = inner.left();
    // The badge: Ctrl and the digit on the first ten rows, the plain number after.
    const clipboardrowtext::Badge badge = clipboardrowtext::badge(row + 1);
    const QRect badgeBox(x, inner.top(), 28, inner.height());
    if (badge.quickPaste) {
        const QColor c = selected ? kRowBlue : withAlpha(secondary, 0.6);
        p->setPen(c);
        const QFont small = sized(option.font, 7, QFont::Medium);
        const QFont digit = sized(option.font, 10, QFont::Bold, true);
        const int modifierWidth = QFontMetrics(small).horizontalAdvance(badge.modifier);
        const int digitWidth = QFontMetrics(digit).horizontalAdvance(badge.digit);
        const int start = badgeBox.center().x() - (modifierWidth + 2 + digitWidth) / 2;
        p->setFont(small);
        p->drawText(QRect(start, badgeBox.top(), modifierWidth, badgeBox.height()), Qt::AlignVCenter, badge.modifier);
        p->setFont(digit);
        p->drawText(QRect(start + modifierWidth + 2, badgeBox.top(), digitWidth + 1, badgeBox.height()),
                    Qt::AlignVCenter, badge.digit);
    } else {
        p->setPen(withAlpha(secondary, 0.3));
        p->setFont(sized(option.font, 10, QFont::Medium, true));
        p->drawText(badgeBox, Qt::AlignCenter, badge.digit);
    }
    x = badgeBox.right() + 10;

    // The trailing parts first, so the label takes what is left.
    int right = inner.right();
    if (hovered) {
        const QRect cross = deleteButtonRect(box);
        panelglyph::paint(*p, QRectF(cross).adjusted(3, 3, -3, -3), panelglyph::Glyph::Cross, withAlpha(secondary, 0.5),
                          1.6);
        right = cross.left() - 10;
    }
    if (selected || rested) {
        const QFont infoFont = sized(option.font, 10);
        const QString info = clipboardrowtext::infoLine(item, m_clock.now());
        const int width = std::min(QFontMetrics(infoFont).horizontalAdvance(info) + 2, inner.width() / 2);
        p->setFont(infoFont);
        p->setPen(withAlpha(secondary, 0.5));
        p->drawText(QRect(right - width, inner.top(), width, inner.height()), Qt::AlignVCenter | Qt::AlignRight,
                    QFontMetrics(infoFont).elidedText(info, Qt::ElideLeft, width));
        right -= width + 10;
    }

    const QString label = clipboardrowtext::label(item);
    if (item.contentType == ClipboardContentType::Image) {
        const QRect thumb(x, inner.center().y() - 20, 40, 40);
        auto it = m_thumbnails.find(item.id);
        if (it == m_thumbnails.end()) {
            QImage image;
            if (const std::optional<QByteArray> bytes = item.imageBytes())
                image.loadFromData(*bytes);
            QPixmap pixmap;
            if (!image.isNull())
                pixmap = QPixmap::fromImage(image.scaled(thumb.size() * p->device()->devicePixelRatioF(),
                                                         Qt::KeepAspectRatio, Qt::SmoothTransformation));
            it = m_thumbnails.insert(item.id, pixmap);
        }
        if (!it->isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(QRectF(thumb), 4, 4);
            p->setClipPath(clip);
            const QSizeF shown = it->deviceIndependentSize().scaled(thumb.size(), Qt::KeepAspectRatio);
            p->drawPixmap(QRectF(QPointF(thumb.center()) - QPointF(shown.width() / 2, shown.height() / 2), shown), *it,
                          QRectF(it->rect()));
            p->setClipping(false);
        } else {
            p->setPen(Qt::NoPen);
            p->setBrush(withAlpha(secondary, 0.1));
            p->drawRoundedRect(QRectF(thumb), 4, 4);
            panelglyph::paint(*p, QRectF(thumb).adjusted(13, 13, -13, -13), panelglyph::Glyph::Photo,
                              withAlpha(secondary, 0.4));
        }
        x = thumb.right() + 10;
    } else if (item.contentType == ClipboardContentType::FileURL) {
        panelglyph::paint(*p, QRectF(x, inner.center().y() - 8, 16, 16), panelglyph::Glyph::Folder, kFolderOrange);
        x += 18 + 10;
    }
    const QFont labelFont = sized(option.font, 13,
                                  item.contentType == ClipboardContentType::Image ? QFont::Medium : QFont::Normal);
    p->setFont(labelFont);
    p->setPen(withAlpha(primary, 0.9));
    const int labelWidth = std::max(0, right - x);
    p->drawText(QRect(x, inner.top(), labelWidth, inner.height()), Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(labelFont).elidedText(label.simplified(), Qt::ElideRight, labelWidth));
    p->restore();
}

#include "moc_ClipboardRowDelegate.cpp"
