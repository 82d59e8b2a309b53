#pragma once
// The coach card: its header (title, subtitle, new tips, "Turn Off Coach"),
// then the tips, the reading or error row, or the switch to turn it on, and
// where the words went. It loads when shown and stops its poll when hidden.

#include <QWidget>

class CoachCardModel;
class QLabel;
class QVBoxLayout;

class CoachCard : public QWidget {
    Q_OBJECT
public:
    explicit CoachCard(CoachCardModel &model, QWidget *parent = nullptr);
    QLabel *subtitleLabel() const { return m_subtitle; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();

    CoachCardModel &m_model;
    QLabel *m_subtitle;
    QWidget *m_controls;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column;
};
