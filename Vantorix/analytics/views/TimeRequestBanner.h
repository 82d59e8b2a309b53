#pragma once
// The request banner: the first pending request's message and "Review"; no
// size at all while there is none. It loads each time it comes on screen.

#include <QWidget>
#include <functional>

class QLabel;
class TimeRequestBannerModel;

class TimeRequestBanner : public QWidget {
    Q_OBJECT
public:
    TimeRequestBanner(TimeRequestBannerModel &model, std::function<void()> onReview, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    TimeRequestBannerModel &m_model;
    QWidget *m_row = nullptr;
    QLabel *m_message = nullptr;
};
