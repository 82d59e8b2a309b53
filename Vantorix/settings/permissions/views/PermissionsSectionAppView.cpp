#include "settings/permissions/views/PermissionsSectionAppView.h"

#include "account/PermissionsSectionModel.h"
#include "account/views/GlassStyle.h"
#include "settings/permissions/views/PermissionCardAppView.h"
#include "settings/views/SettingsSection.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <optional>

#include "account/views/ClearLayout.h"

namespace {

QColor tintColor(PermissionsSectionModel::Tint tint)
{
    switch (tint) {
    case PermissionsSectionModel::Tint::Orange:
        return QColor(255, 149, 0);
    case PermissionsSectionModel::Tint::Red:
        return QColor(255, 59, 48);
    case PermissionsSectionModel::Tint::Green:
        return QColor(52, 199, 89);
    case PermissionsSectionModel::Tint::Gray:
        return QColor(142, 142, 147);
    }
    return Qt::gray;
}

// Fonts and roles rather than style sheets: a style sheet on a widget gives it
// a style of its own, made and polished each time the pane is built.
QFont sized(QFont font, int pixelSize, std::optional<QFont::Weight> weight = std::nullopt)
{
    font.setPixelSize(pixelSize);
    if (weight)
        font.setWeight(*weight);
    return font;
}

class Banner : public QWidget {
public:
    Banner(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(40, 12, 12, 12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *t = new QLabel(title, this);
        t->setTextFormat(Qt::PlainText);
        t->setFont(sized(t->font(), 13, QFont::DemiBold));
        auto *s = new QLabel(subtitle, this);
        s->setTextFormat(Qt::PlainText);
        s->setFont(sized(s->font(), 12));
        s->setForegroundRole(QPalette::Mid);
        texts->addWidget(t);
        texts->addWidget(s);
        row->addLayout(texts, 1);
        setAccessibleName(title + QStringLiteral(". ") + subtitle);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.fillPath(glass::rounded(r, 12), QColor(255, 149, 0, 15));
        p.setPen(QPen(QColor(255, 149, 0, 51), 1));
        p.drawPath(glass::rounded(r, 12));
        glass::paintSymbol(p, QRectF(12, height() / 2.0 - 8, 16, 16), QStringLiteral("exclamationmark.triangle.fill"),
                           QColor(255, 149, 0));
    }
};

} // namespace

PermissionsSectionAppView::PermissionsSectionAppView(PermissionsSectionModel *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    m_model->setParent(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(16);
    connect(m_model, &PermissionsSectionModel::changed, this, &PermissionsSectionAppView::rebuild);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                m_model->refreshStatuses();
        });
    // Made with the statuses as they are, so that showing it (which reads them
    // again) finds the cards already right.
    m_model->refreshStatuses();
    if (m_layout->count() == 0)
        rebuild();
}

void PermissionsSectionAppView::showEvent(QShowEvent *)
{
    m_model->refreshStatuses();
}

void PermissionsSectionAppView::rebuild()
{
    QStringList shown;
    if (m_model->bannerVisible())
        shown << m_model->bannerTitle() << m_model->bannerSubtitle();
    for (const auto &card : m_model->cards())
        shown << QString::number(int(card.kind)) << card.icon << card.title << card.description << card.status
              << QString::number(int(card.tint));
    if (m_layout->count() > 0 && shown == m_shown)
        return;
    m_shown = shown;
    clearLayout(m_layout);
    m_banner = nullptr;
    if (m_model->bannerVisible()) {
        m_layout->addSpacing(2);
        m_banner = new Banner(m_model->bannerTitle(), m_model->bannerSubtitle(), this);
        m_layout->addWidget(m_banner);
    }
    auto *section = new SettingsSection(QStringLiteral("Permissions"), this);
    auto *cardsBox = new QWidget(section);
    auto *cards = new QVBoxLayout(cardsBox);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    for (const auto &card : m_model->cards()) {
        const auto kind = card.kind;
        cards->addWidget(new PermissionCardAppView({card.icon, card.title, card.description, card.status,
                                                    tintColor(card.tint), [this, kind] { m_model->enable(kind); },
                                                    [this, kind] { m_model->openSettings(kind); }},
                                                   cardsBox));
    }
    section->setContent(cardsBox);
    m_layout->addWidget(section);
    m_layout->addStretch();
}

#include "moc_PermissionsSectionAppView.cpp"
