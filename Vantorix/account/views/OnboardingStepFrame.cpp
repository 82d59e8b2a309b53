#include "account/views/OnboardingStepFrame.h"

#include "account/OnboardingFlow.h"
#include "account/views/GlassStyle.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

class OnboardingStepFrame::IconTile : public QWidget {
public:
    explicit IconTile(QString icon, QWidget *parent) : QWidget(parent), m_icon(std::move(icon))
    {
        setFixedSize(56, 56);
    }
    void setIcon(const QString &icon)
    {
        m_icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        glass::paintGlassFill(p, glass::rounded(r, 16), 0.12);
        p.setPen(QPen(glass::white(0.2), 1));
        p.drawPath(glass::rounded(r, 16));
        glass::paintSymbol(p, QRectF(16, 16, 24, 24), m_icon, Qt::white);
    }

private:
    QString m_icon;
};

OnboardingStepFrame::OnboardingStepFrame(int number, const QString &icon, QWidget *parent) : QWidget(parent)
{
    setMaximumWidth(440 + 112);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(56, 0, 56, 0);
    v->setSpacing(12);
    v->addStretch();
    auto *caption = new QLabel(onboarding::stepCaption(number), this);
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(
        QStringLiteral("color: rgba(255,255,255,140); font-size: 11px; font-weight: 600; letter-spacing: 1px;"));
    v->addWidget(caption);
    m_tile = new IconTile(icon, this);
    v->addWidget(m_tile);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("color: white; font-size: 32px; font-weight: bold; letter-spacing: -0.5px;"));
    v->addWidget(m_title);
    m_detail = new QLabel(this);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    m_detail->setStyleSheet(QStringLiteral("color: rgba(255,255,255,191); font-size: 15px;"));
    v->addWidget(m_detail);
    v->addSpacing(16);
    m_content = new QVBoxLayout;
    m_content->setSpacing(12);
    v->addLayout(m_content);
    v->addStretch();
}

void OnboardingStepFrame::setTitle(const QString &title)
{
    m_title->setText(title);
}
void OnboardingStepFrame::setDetail(const QString &detail)
{
    m_detail->setText(detail);
}
void OnboardingStepFrame::setIcon(const QString &icon)
{
    m_tile->setIcon(icon);
}
QString OnboardingStepFrame::title() const
{
    return m_title->text();
}
QString OnboardingStepFrame::detail() const
{
    return m_detail->text();
}

#include "moc_OnboardingStepFrame.cpp"
