#include "account/views/OnboardingView.h"

#include "platform/desktop/AppIcons.h"

#include "account/OnboardingFlow.h"
#include "account/PermissionStepModel.h"
#include "account/TryStepModel.h"
#include "account/views/GlassStyle.h"
#include "account/views/LoginBackdrop.h"
#include "account/views/OnboardingPermissionStepView.h"
#include "account/views/OnboardingTryStepView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

class OnboardingView::StepList : public QWidget {
public:
    explicit StepList(QWidget *parent) : QWidget(parent) { setFixedHeight(3 * 42 + 2 * 4); }
    void setCurrent(OnboardingStep step)
    {
        m_current = step;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 3; ++i) {
            const auto step = OnboardingStep(i);
            const auto state = onboarding::rowState(step, m_current);
            const QRectF row(0, i * 46, width(), 42);
            if (state == onboarding::RowState::Current) {
                glass::paintGlassFill(p, glass::rounded(row, 10), 0.12);
                p.setPen(QPen(glass::white(0.2), 1));
                p.setBrush(Qt::NoBrush); // the outline only: a done row before set a white brush
                p.drawPath(glass::rounded(row.adjusted(0.5, 0.5, -0.5, -0.5), 10));
            }
            const QRectF badge(row.left() + 8, row.center().y() - 13, 26, 26);
            p.setPen(Qt::NoPen);
            QFont f = font();
            f.setPixelSize(13);
            f.setWeight(QFont::Bold);
            p.setFont(f);
            if (state == onboarding::RowState::Done) {
                p.setBrush(Qt::white);
                p.drawEllipse(badge);
                glass::paintSymbol(p, badge.adjusted(7, 7, -7, -7), QStringLiteral("checkmark"),
                                   QColor::fromRgbF(0.07f, 0.20f, 0.62f));
            } else {
                p.setBrush(glass::white(state == onboarding::RowState::Current ? 0.2 : 0.08));
                p.drawEllipse(badge);
                p.setPen(glass::white(state == onboarding::RowState::Current ? 1.0 : 0.55));
                p.drawText(badge, Qt::AlignCenter, QString::number(i + 1));
            }
            f.setPixelSize(14);
            f.setWeight(state == onboarding::RowState::Current ? QFont::DemiBold : QFont::Normal);
            p.setFont(f);
            p.setPen(glass::white(state == onboarding::RowState::Later ? 0.55 : 1.0));
            p.drawText(QRectF(badge.right() + 12, row.top(), row.width() - 60, row.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, onboarding::title(step));
        }
    }

private:
    OnboardingStep m_current = OnboardingStep::Microphone;
};

OnboardingView::OnboardingView(Deps deps, QWidget *parent) : QWidget(parent), m_deps(std::move(deps))
{
    m_flow = new OnboardingFlow(*m_deps.defaults, this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *left = new QWidget(this);
    left->setFixedWidth(300);
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(40, 40, 20, 20);
    l->setSpacing(14);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(left);
    icon->setTextFormat(Qt::PlainText);
    icon->setFixedSize(36, 36);
    icon->setPixmap(QPixmap::fromImage(appicons::applicationImage(36)));
    auto *name = new QLabel(QStringLiteral("Vantorix"), left);
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 17px;"));
    header->addWidget(icon);
    header->addWidget(name);
    header->addStretch();
    l->addLayout(header);
    auto *subtitle = new QLabel(QStringLiteral("Three steps and you’re dictating."), left);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,153); font-size: 13px;"));
    l->addWidget(subtitle);
    m_list = new StepList(left);
    l->addWidget(m_list);
    l->addStretch();
    row->addWidget(left);
    m_stack = new QStackedLayout;
    row->addLayout(m_stack, 1);

    connect(m_flow, &OnboardingFlow::stepChanged, this, &OnboardingView::showStep);
    connect(m_flow, &OnboardingFlow::finished, this, &OnboardingView::finished);
    showStep();
}

void OnboardingView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    LoginBackdrop::paintBackdrop(p, rect(), 48);
}

void OnboardingView::showStep()
{
    const OnboardingStep step = m_flow->step();
    m_list->setCurrent(step);
    QPointer<OnboardingFlow> flow(m_flow);
    QWidget *next = nullptr;
    if (step == OnboardingStep::Microphone || step == OnboardingStep::Paste) {
        const bool mic = step == OnboardingStep::Microphone;
        auto *model = new PermissionStepModel(
            mic ? PermissionStepModel::Kind::Microphone : PermissionStepModel::Kind::Paste, *m_deps.permissions,
            *m_deps.scheduler, m_deps.showHelp, [flow, mic] {
                if (flow)
                    flow->advance(mic ? OnboardingStep::Paste : OnboardingStep::TryIt);
            });
        next = new OnboardingPermissionStepView(model, this);
    } else {
        auto holder = std::make_shared<QPointer<OnboardingTryStepView>>();
        TryStepModel::Hooks hooks;
        hooks.keycapLabels = m_deps.keycapLabels;
        hooks.onDone = [flow] {
            if (flow)
                flow->complete();
        };
        hooks.focusReceiver = [holder] {
            if (*holder)
                (*holder)->focusReceiver();
        };
        auto *model = new TryStepModel(*m_deps.viewModel, *m_deps.scheduler, std::move(hooks));
        auto *view = new OnboardingTryStepView(model, m_deps.reduceMotion, m_deps.makeShortcutEditor, this);
        *holder = view;
        QPointer<OnboardingTryStepView> guard(view);
        next = view;
        QTimer::singleShot(0, view, [guard] {
            if (guard)
                guard->focusReceiver();
        });
    }
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    if (m_current) {
        m_stack->removeWidget(m_current);
        m_current->deleteLater(); // its poll stops with it
    }
    m_current = next;
}

#include "moc_OnboardingView.cpp"
