#pragma once
// The Home page's "WEEKLY TIP" card: one tip with its action and "Next", or
// what shows without a tip; "All tips" opens the coach card in a sheet whose
// "Done" reloads the tip.

#include <QPointer>
#include <QWidget>
#include <functional>

class CoachCardModel;
class QDialog;
class QLabel;
class QPushButton;
class TipCardModel;

class TipCard : public QWidget {
    Q_OBJECT
public:
    using CoachFactory = std::function<CoachCardModel *(QObject *parent)>;
    TipCard(TipCardModel &model, CoachFactory makeCoach, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *bodyLabel() const { return m_body; }
    QPushButton *actionButton() const { return m_action; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *allTipsLink() const { return m_allTips; }
    QDialog *sheet() const { return m_sheet; }
    void openSheet();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    TipCardModel &m_model;
    CoachFactory m_makeCoach;
    QLabel *m_title;
    QLabel *m_body;
    QPushButton *m_action;
    QPushButton *m_next;
    QPushButton *m_turnOn;
    QPushButton *m_allTips;
    QPointer<QDialog> m_sheet;
};
