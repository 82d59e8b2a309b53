#include "account/views/OnboardingPermissionStepView.h"

#include "account/PermissionStepModel.h"
#include "account/views/GlassButton.h"
#include "account/views/GlassStyle.h"
#include "account/views/OnboardingStepFrame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
class GrantedLine : public QWidget {
public:
    GrantedLine(const QString &text, QWidget *parent) : QWidget(parent), m_text(text) { setFixedHeight(46); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        glass::paintSymbol(p, QRectF(0, 14, 18, 18), QStringLiteral("checkmark.circle.fill"),
                           QColor::fromRgbF(0.45f, 0.93f, 0.62f));
        QFont f = font();
        f.setPixelSize(15);
        f.setWeight(QFont::Medium);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(26, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
};
}

OnboardingPermissionStepView::OnboardingPermissionStepView(PermissionStepModel *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    m_model->setParent(this);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_frame = new OnboardingStepFrame(m_model->number(), m_model->icon(), this);
    m_frame->setTitle(m_model->title());
    m_frame->setDetail(m_model->detail());
    v->addWidget(m_frame);
    m_granted = new GrantedLine(m_model->grantedText(), m_frame);
    m_explanation = new QLabel(m_frame);
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    m_explanation->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 12px;"));
    m_primary = new GlassButton(QString(), GlassButton::Style::Primary, 46, m_frame);
    m_notNow = new GlassButton(QStringLiteral("Not now"), GlassButton::Style::Link, 0, m_frame);
    m_frame->content()->addWidget(m_granted);
    m_frame->content()->addWidget(m_explanation);
    m_frame->content()->addWidget(m_primary, 0, Qt::AlignLeft);
    m_frame->content()->addWidget(m_notNow, 0, Qt::AlignLeft);
    connect(m_primary, &GlassButton::clicked, m_model, &PermissionStepModel::primaryAction);
    connect(m_notNow, &GlassButton::clicked, m_model, &PermissionStepModel::notNow);
    connect(m_model, &PermissionStepModel::changed, this, &OnboardingPermissionStepView::sync);
    setFocusPolicy(Qt::StrongFocus);
    sync();
}

void OnboardingPermissionStepView::sync()
{
    m_granted->setVisible(m_model->isGranted());
    m_explanation->setText(m_model->explanation());
    m_explanation->setVisible(!m_model->explanation().isEmpty());
    m_primary->setText(m_model->primaryTitle());
    m_primary->setFixedWidth(m_model->primaryWidth());
    m_notNow->setVisible(m_model->offersNotNow());
}

void OnboardingPermissionStepView::showEvent(QShowEvent *)
{
    // Return is the step's: the keys come here, not to a field of the page before.
    setFocus(Qt::OtherFocusReason);
}

void OnboardingPermissionStepView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_model->primaryHasReturn()) {
        m_model->primaryAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

#include "moc_OnboardingPermissionStepView.cpp"
