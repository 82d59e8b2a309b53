#include "home/views/HomePage.h"

#include "home/HomePageModel.h"
#include "home/TipCardModel.h"
#include "home/TodayCardModel.h"
#include "home/core/AccentColors.h"
#include "home/views/HistoryRow.h"
#include "home/views/TodayCard.h"

#include "hotkeys/VoiceHotkeyStore.h"
#include "hotkeys/views/ShortcutKeyButton.h"
#include "hotkeys/views/ShortcutKeyEditor.h"
#include "hotkeys/views/ShortcutKeycaps.h"
#include "settings/components/views/DesktopListCard.h"
#include "settings/components/views/HeaderIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *homeLabel(const QString &text, double points, QFont::Weight weight, QWidget *parent, bool secondary = false)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSizeF(points * 0.75);
    f.setWeight(weight);
    l->setFont(f);
    if (secondary)
        l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

// A placeholder row before the first answer: a square and a bar.
class RecentPlaceholder : public QWidget {
public:
    RecentPlaceholder(int barWidth, QWidget *parent) : QWidget(parent), m_width(barWidth) { setFixedHeight(44); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(14, 12, 20, 20), 5, 5);
        p.drawRoundedRect(QRectF(44, 17, m_width, 10), 4, 4);
    }

private:
    int m_width;
};

} // namespace

HomePage::HomePage(Parts parts, QWidget *parent) : QWidget(parent), m_p(std::move(parts))
{
    setAccessibleName(QStringLiteral("Home"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("transcription-home"));
    content->setMaximumWidth(920 + 64);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    m_greeting = homeLabel(m_p.model.greeting(), 22, QFont::Bold, content);
    header->addWidget(m_greeting);
    header->addStretch();
    if (m_p.hotkeys) {
        auto *hint = new QHBoxLayout;
        hint->setSpacing(6);
        hint->addWidget(homeLabel(QStringLiteral("Hold"), 13, QFont::Normal, content, true));
        hint->addWidget(new ShortcutKeycaps(m_p.hotkeys->dictation(), 12, content));
        hint->addWidget(homeLabel(QStringLiteral("to dictate anywhere"), 13, QFont::Normal, content, true));
        header->addLayout(hint);
        header->addSpacing(10);
    }
    m_refresh = new HeaderIconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"), false, content);
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    connect(m_refresh, &HeaderIconButton::clicked, this, [this] { m_p.model.refresh(); });
    header->addWidget(m_refresh);
    column->addLayout(header);
    column->addSpacing(20);

    // Five ninths and four ninths of the width left after the 16-point gap.
    auto *cards = new QHBoxLayout;
    cards->setSpacing(16);
    m_todayCard = new TodayCard(m_p.today, content);
    m_tipCard = new TipCard(m_p.tip, m_p.makeCoach, content);
    cards->addWidget(m_todayCard, 5);
    cards->addWidget(m_tipCard, 4);
    column->addLayout(cards);

    if (m_p.makeBanner)
        if (QWidget *banner = m_p.makeBanner(content))
            column->addWidget(banner);

    if (m_p.hotkeys) {
        column->addSpacing(26);
        column->addWidget(
            sectionHeader(QStringLiteral("Your keys"), QStringLiteral("All shortcuts"), m_p.openShortcuts));
        column->addSpacing(10);
        m_keys = new DesktopListCard(content);
        column->addWidget(m_keys);
        rebuildKeys();
    }

    column->addSpacing(26);
    column->addWidget(sectionHeader(QStringLiteral("Recent"), QStringLiteral("All transcriptions"), m_p.openHistory));
    column->addSpacing(10);
    m_recent = new DesktopListCard(content);
    m_recent->setAccessibleName(QStringLiteral("Recent"));
    column->addWidget(m_recent);
    column->addStretch();
    scroll->setWidget(content);

    connect(&m_p.model, &HomePageModel::changed, this, &HomePage::rebuildRecent);
    // The cards reload with the page's token.
    connect(&m_p.model, &HomePageModel::reloadTokenChanged, this, [this] {
        m_p.today.load();
        m_p.tip.load();
    });
    rebuildRecent();
}

QWidget *HomePage::sectionHeader(const QString &title, const QString &link, std::function<void()> open)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(homeLabel(title, 15, QFont::DemiBold, row));
    layout->addStretch();
    auto *button = new QPushButton(link + QStringLiteral(" \u203A"), row);
    button->setAccessibleName(link);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, palette::adaptiveBlue());
    button->setPalette(p);
    connect(button, &QPushButton::clicked, row, [open] {
        if (open)
            open();
    });
    layout->addWidget(button);
    return row;
}

QList<HistoryRow *> HomePage::recentRows() const
{
    return m_recent->findChildren<HistoryRow *>();
}

void HomePage::rebuildRecent()
{
    QLayoutItem *item;
    while ((item = m_recent->rows()->takeAt(0)) != nullptr) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    switch (m_p.model.recentState()) {
    case HomePageModel::Recent::Placeholder: {
        bool first = true;
        for (int width : HomePageModel::placeholderWidths()) {
            if (!first)
                m_recent->addRow(new DesktopListDivider(44, m_recent));
            first = false;
            m_recent->addRow(new RecentPlaceholder(width, m_recent));
        }
        break;
    }
    case HomePageModel::Recent::Empty: {
        auto *box = new QWidget(m_recent);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(4);
        column->addWidget(homeLabel(QStringLiteral("Say your first sentence"), 14, QFont::DemiBold, box));
        auto *line = new QHBoxLayout;
        line->setSpacing(5);
        line->addWidget(homeLabel(QStringLiteral("Click into any text box, hold"), 12.5, QFont::Normal, box, true));
        if (m_p.hotkeys)
            line->addWidget(new ShortcutKeycaps(m_p.hotkeys->dictation(), 11, box));
        line->addWidget(homeLabel(QStringLiteral("and talk."), 12.5, QFont::Normal, box, true));
        line->addStretch();
        column->addLayout(line);
        m_recent->addRow(box);
        break;
    }
    case HomePageModel::Recent::Rows: {
        bool first = true;
        for (const TranscriptionHistoryItem &entry : m_p.model.recent()) {
            if (!first)
                m_recent->addRow(new DesktopListDivider(44, m_recent));
            first = false;
            HistoryRow::Inputs in;
            in.item = entry;
            HomePageModel *model = &m_p.model;
            in.onCopy = [model, entry] { model->copy(entry); };
            in.onPaste = [model, entry] { model->paste(entry); };
            in.lineLimit = 1;
            in.icons = &m_p.icons;
            in.favicons = m_p.favicons;
            m_recent->addRow(new HistoryRow(std::move(in), m_recent));
        }
        break;
    }
    }
}

void HomePage::rebuildKeys()
{
    if (!m_keys || !m_p.hotkeys)
        return;
    QLayoutItem *item;
    while ((item = m_keys->rows()->takeAt(0)) != nullptr) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    auto *tiles = new QWidget(m_keys);
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    struct Tile {
        VoiceHotkeyTarget target;
        QString title;
        QString subtitle;
    };
    const QList<Tile> list{
        {VoiceHotkeyTarget::Dictation, QStringLiteral("Dictate"), QStringLiteral("Types what you say")},
        {VoiceHotkeyTarget::Chat, QStringLiteral("Chat"), QStringLiteral("Asks Vantorix and pastes the answer")}};
    bool first = true;
    for (const Tile &t : list) {
        if (!first) {
            auto *line = new QFrame(tiles);
            line->setFrameShape(QFrame::VLine);
            line->setFixedHeight(44);
            row->addWidget(line);
        }
        first = false;
        auto *tile = new QWidget(tiles);
        tile->setMinimumHeight(56);
        auto *tileRow = new QHBoxLayout(tile);
        tileRow->setContentsMargins(14, 0, 14, 0);
        tileRow->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(homeLabel(t.title, 13.5, QFont::Medium, tile));
        texts->addWidget(homeLabel(t.subtitle, 12, QFont::Normal, tile, true));
        tileRow->addLayout(texts);
        tileRow->addStretch();
        const int target = int(t.target);
        auto *button = new ShortcutKeyButton(t.target, QStringLiteral("hold"), false, 12, m_editing == target,
                                             *m_p.hotkeys, tile);
        connect(button, &ShortcutKeyButton::clicked, this, [this, target] {
            m_editing = m_editing == target ? std::nullopt : std::optional<int>(target);
            QTimer::singleShot(0, this, &HomePage::rebuildKeys);
        });
        tileRow->addWidget(button);
        row->addWidget(tile, 1);
    }
    m_keys->addRow(tiles);
    if (m_editing) {
        m_keys->addRow(new DesktopListDivider(0, m_keys));
        auto *editor = new ShortcutKeyEditor(VoiceHotkeyTarget(*m_editing), std::nullopt, *m_p.hotkeys, m_keys);
        editor->setContentsMargins(8, 8, 8, 8);
        connect(editor, &ShortcutKeyEditor::done, this, [this] {
            m_editing.reset();
            QTimer::singleShot(0, this, &HomePage::rebuildKeys);
        });
        m_keys->addRow(editor);
    }
}

#include "moc_HomePage.cpp"
