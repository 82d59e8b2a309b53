#pragma once
// Shows the dictation view model's toast as one notification card: every
// toastStateChanged() removes the current card and, while a toast is shown,
// posts a new one with the message (without its leading status sign), the
// application icon and no expiry; the view model ends the toast and announces
// it again. At the end the remaining card is dismissed.

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <optional>

class CompactNotificationController;
#include "pipeline/ContentViewModel.h"

class ToastCardPresenter : public QObject {
    Q_OBJECT
public:
    ToastCardPresenter(ContentViewModel &viewModel, CompactNotificationController &cards, QObject *parent = nullptr);
    ~ToastCardPresenter() override;

    // The text a toast's card shows.
    static QString cardText(const QString &toastMessage);
    std::optional<QUuid> cardID() const { return m_cardID; }
    // Updates the card now (a change of the toast schedules it on the next turn).
    void updateCard();
    // Removes the toast's card (at quit).
    void dismissCard();

private:
    QPointer<ContentViewModel> m_viewModel;
    CompactNotificationController &m_cards;
    std::optional<QUuid> m_cardID;
};
