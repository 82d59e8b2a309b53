#include "desktop/views/EmployeeEmptyState.h"

#include "desktop/views/DesktopPalette.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Two people side by side, drawn in light strokes: the page's symbol.
class PeopleSymbol : public QWidget {
public:
    explicit PeopleSymbol(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(EmployeeEmptyState::kSymbolSize + 8, EmployeeEmptyState::kSymbolSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(desktoppalette::secondary(this), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const qreal s = EmployeeEmptyState::kSymbolSize;
        const auto person = [&p, s](qreal cx, qreal scale) {
            const qreal head = s * 0.17 * scale;
            p.drawEllipse(QPointF(cx, s * 0.34), head, head);
            const QRectF shoulders(cx - s * 0.3 * scale, s * 0.58, s * 0.6 * scale, s * 0.6 * scale);
            p.drawArc(shoulders, 0, 180 * 16);
        };
        person(width() * 0.62, 0.85); // the one behind
        person(width() * 0.38, 1.0);
    }
};

QLabel *emptyStateLabel(const QString &text, double points, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSizeF(points);
    f.setWeight(weight);
    label->setFont(f);
    return label;
}

} // namespace

EmployeeEmptyState::EmployeeEmptyState(std::function<void()> newAgent, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("employee-empty-state"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch(1);
    auto *symbol = new PeopleSymbol(this);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(emptyStateLabel(QStringLiteral("Meet your next vantorix"), 24, QFont::Medium, this));
    QLabel *line = emptyStateLabel(QStringLiteral("Give an agent a role and start a conversation."),
                                   font().pointSizeF(), QFont::Normal, this);
    QPalette secondary = line->palette();
    secondary.setColor(QPalette::WindowText, desktoppalette::secondary(this));
    line->setPalette(secondary);
    column->addWidget(line);
    m_button = new QPushButton(QStringLiteral("New agent"), this);
    const QColor accent = desktoppalette::accentBlue();
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                           " border-radius: 6px; padding: 6px 14px; font-weight: 600; }"
                                           " QPushButton:disabled { background: %2; }")
                                .arg(accent.name(), accent.lighter(150).name()));
    m_button->setEnabled(bool(newAgent));
    if (!newAgent)
        m_button->setToolTip(QStringLiteral("Not available yet."));
    connect(m_button, &QPushButton::clicked, this, [newAgent] {
        if (newAgent)
            newAgent();
    });
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

#include "moc_EmployeeEmptyState.cpp"
