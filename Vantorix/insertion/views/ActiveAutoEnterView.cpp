#include "insertion/views/ActiveAutoEnterView.h"

#include "foundation/OutsideText.h"

#include "insertion/ActiveAutoEnterRowModel.h"
#include "insertion/views/WordLimitRow.h"

#include "home/core/views/SiteBadgedIcon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

ActiveAutoEnterView::ActiveAutoEnterView(ActiveAutoEnterRowModel &model, AppSettings &settings, SiteFavicon *favicons,
                                         QWidget *parent)
    : QWidget(parent), m_model(model), m_settings(settings), m_favicons(favicons), m_layout(new QVBoxLayout(this))
{
    setFixedWidth(340);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(10);
    connect(&m_model, &ActiveAutoEnterRowModel::changed, this, &ActiveAutoEnterView::sync);
    sync();
}

void ActiveAutoEnterView::sync()
{
    const bool visible = m_model.isVisible();
    if (!visible || !m_built || m_builtWithSite != m_model.hasSite() || m_builtTitle != m_model.title()
        || m_limitKey != m_model.limitKey())
        rebuild();
    if (!visible)
        return;
    const int scope = m_model.scope();
    if (m_model.hasSite()) {
        for (int i = 0; i < m_choices.size(); ++i) {
            const QSignalBlocker block(m_choices[i]);
            m_choices[i]->setChecked(i == scope);
        }
    } else if (!m_choices.isEmpty()) {
        const QSignalBlocker block(m_choices[0]);
        m_choices[0]->setChecked(scope == ActiveAutoEnterRowModel::EntireApplication);
    }
    if (m_limitRow) {
        m_limitRow->setEnabled(scope != ActiveAutoEnterRowModel::Off);
        auto *dim = new QGraphicsOpacityEffect(m_limitRow);
        dim->setOpacity(scope == ActiveAutoEnterRowModel::Off ? 0.45 : 1.0);
        m_limitRow->setGraphicsEffect(dim);
    }
}

void ActiveAutoEnterView::rebuild()
{
    // The rows' widgets sit in nested layouts, which do not own them: every
    // widget of the last build goes with its layout.
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->deleteLater();
    }
    m_choices.clear();
    m_limitRow = nullptr;
    m_title = nullptr;
    m_icon = nullptr;
    m_built = m_model.isVisible();
    m_builtWithSite = m_model.hasSite();
    m_builtTitle = m_model.title();
    m_limitKey = m_model.limitKey();
    setVisible(m_built);
    if (!m_built)
        return;

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    const QIcon icon = QIcon::fromTheme(m_model.iconName());
    if (!icon.isNull()) {
        // The site's icon badged on the application's, when there is a site.
        const qreal ratio = devicePixelRatioF();
        QImage image = icon.pixmap(QSize(24, 24), ratio).toImage();
        m_icon = new SiteBadgedIcon(std::move(image), m_model.site(), 24, m_favicons, this);
        first->addWidget(m_icon, 0, Qt::AlignTop);
    }
    auto *title = new QLabel(this);
    m_title = title;
    title->setTextFormat(Qt::PlainText);
    QFont tf = title->font();
    tf.setPointSizeF(12);
    tf.setWeight(QFont::Medium);
    title->setFont(tf);
    // A long name or host wraps onto the lines it needs, a host at its dots
    // and hyphens, rather than losing its middle.
    QString wrappable = m_model.title();
    wrappable.replace(QLatin1Char('.'), QStringLiteral(".\u200B")).replace(QLatin1Char('-'), QStringLiteral("-\u200B"));
    title->setText(wrappable);
    title->setWordWrap(true);
    title->setMinimumWidth(120);
    title->setToolTip(outsidetext::toolTip(m_model.title()));
    first->addWidget(title, 1);
    first->addSpacing(6);
    auto *caption = new QLabel(QStringLiteral("Auto Enter"), this);
    caption->setTextFormat(Qt::PlainText);
    QFont cf = caption->font();
    cf.setPointSizeF(11);
    caption->setFont(cf);
    first->addWidget(caption);
    if (!m_model.hasSite()) {
        auto *toggle = new QCheckBox(this);
        toggle->setAccessibleName(QStringLiteral("Auto Enter"));
        connect(toggle, &QCheckBox::toggled, this, [this](bool on) {
            m_model.setScope(on ? ActiveAutoEnterRowModel::EntireApplication : ActiveAutoEnterRowModel::Off);
        });
        first->addWidget(toggle);
        m_choices << toggle;
    }
    m_layout->addLayout(first);

    if (m_model.hasSite()) {
        auto *picker = new QHBoxLayout;
        picker->setSpacing(0);
        auto *group = new QButtonGroup(this);
        group->setExclusive(true);
        const QStringList titles = {QStringLiteral("Off"), QStringLiteral("This domain"),
                                    QStringLiteral("Entire browser")};
        for (int i = 0; i < titles.size(); ++i) {
            auto *segment = new QPushButton(titles[i], this);
            segment->setCheckable(true);
            segment->setToolTip(QStringLiteral(
                "Automatically press Return after dictation in this domain or every tab in this browser."));
            group->addButton(segment, i);
            picker->addWidget(segment);
            m_choices << segment;
        }
        connect(group, &QButtonGroup::idClicked, this, [this](int id) { m_model.setScope(id); });
        m_layout->addLayout(picker);
    }

    if (m_limitKey) {
        m_limitRow = new WordLimitRow(m_settings, *m_limitKey, this);
        m_layout->addWidget(m_limitRow);
    }
}

void ActiveAutoEnterView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 14, 14);
    p.fillPath(shape, palette().color(QPalette::Window));
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.09);
    p.setPen(QPen(outline, 0.5));
    p.drawPath(shape);
}

#include "moc_ActiveAutoEnterView.cpp"
