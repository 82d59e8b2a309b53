#include "playbooks/views/PlaybookIconPicker.h"

#include "playbooks/PlaybookIconStore.h"
#include "playbooks/views/PlaybookIconCell.h"
#include "settings/views/DesktopPalette.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

PlaybookIconPicker::PlaybookIconPicker(const QString &selection, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Icon"), this);
    title->setTextFormat(Qt::PlainText);
    QFont f = title->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, desktoppalette::secondary(pal));
    title->setPalette(pal);
    layout->addWidget(title);
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    const auto &rows = PlaybookIconStore::choiceRows();
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const PlaybookIconStore::Choice &choice = rows[r][c];
            auto *cell = new PlaybookIconCell(choice, choice.symbol == selection, this);
            connect(cell, &QAbstractButton::clicked, this, [this, symbol = choice.symbol] { Q_EMIT picked(symbol); });
            grid->addWidget(cell, r, c);
            m_cells.append(cell);
        }
    }
    layout->addLayout(grid);
}

#include "moc_PlaybookIconPicker.cpp"
