#pragma once
// The card of the calls recorded here; it draws nothing while nothing is
// recorded and nothing waits for its upload.

#include "meetings/CallRecordingBannerModel.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

class CallRecordingBanner : public QWidget {
    Q_OBJECT
public:
    CallRecordingBanner(CallRecordingBannerModel::Services services, QWidget *parent = nullptr);
    CallRecordingBannerModel &model() { return m_model; }
    QLabel *sessionTitle() const { return m_title; }
    QPushButton *stopButton() const { return m_stop; }
    QWidget *warningRow() const { return m_warning; }
    QList<QWidget *> uploadRows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    CallRecordingBannerModel m_model;
    QWidget *m_session;
    QLabel *m_title;
    QLabel *m_elapsed;
    QPushButton *m_stop;
    QWidget *m_warning;
    QVBoxLayout *m_rowsLayout;
    QList<QWidget *> m_rows;
};
