#include "floatingbar/ToastCardPresenter.h"

#include "floatingbar/CompactNotificationController.h"
#include "pipeline/ContentViewModel.h"

ToastCardPresenter::ToastCardPresenter(ContentViewModel &viewModel, CompactNotificationController &cards,
                                       QObject *parent)
    : QObject(parent), m_viewModel(&viewModel), m_cards(cards)
{
    connect(&viewModel, &ContentViewModel::toastStateChanged, this, [this] {
        QPointer<ToastCardPresenter> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->updateCard();
            },
            Qt::QueuedConnection);
    });
}

ToastCardPresenter::~ToastCardPresenter() = default;

QString ToastCardPresenter::cardText(const QString &toastMessage)
{
    QString text = toastMessage;
    for (const QString &sign : {QStringLiteral("✅ "), QStringLiteral("❌ "), QStringLiteral("⚠️ ")})
        text.remove(sign);
    return text;
}

void ToastCardPresenter::updateCard()
{
    if (!m_viewModel)
        return;
    dismissCard();
    if (!m_viewModel->showToast())
        return;
    CompactNotificationController::Request request;
    request.message = cardText(m_viewModel->toastMessage());
    request.icon = m_cards.appIcon();
    m_cardID = m_cards.post(std::move(request));
}

void ToastCardPresenter::dismissCard()
{
    if (m_cardID)
        m_cards.dismiss(*m_cardID);
    m_cardID.reset();
}

#include "moc_ToastCardPresenter.cpp"
