#include "meetings/views/CallRecordingBanner.h"

#include "foundation/OutsideText.h"

#include "meetings/views/MeetingNoticeRow.h"
#include "meetings/views/MeetingStatusLabel.h"
#include "meetings/views/MeetingWidgets.h"
#include "settings/views/DesktopPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

CallRecordingBanner::CallRecordingBanner(CallRecordingBannerModel::Services services, QWidget *parent)
    : QWidget(parent), m_model(std::move(services), this)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    m_session = new QWidget(this);
    auto *sessionColumn = new QVBoxLayout(m_session);
    sessionColumn->setContentsMargins(0, 0, 0, 0);
    sessionColumn->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(9);
    auto *dot = meetingwidgets::text(QStringLiteral("\u25cf"), 10, QFont::Normal, false, m_session, false);
    QPalette red = dot->palette();
    red.setColor(QPalette::WindowText, QColor(255, 59, 48));
    dot->setPalette(red);
    top->addWidget(dot);
    m_title = meetingwidgets::line(QString(), 13, QFont::DemiBold, false, m_session);
    top->addWidget(m_title);
    m_elapsed = meetingwidgets::text(QString(), 12, QFont::Normal, true, m_session, false);
    top->addWidget(m_elapsed);
    top->addStretch(1);
    m_stop = new QPushButton(QStringLiteral("Stop"), m_session);
    m_stop->setObjectName(QStringLiteral("stop-call-recording-button"));
    top->addWidget(m_stop);
    sessionColumn->addLayout(top);
    m_warning = meetingwidgets::text(QStringLiteral("\u26a0 ") + CallRecordingBannerModel::kCannotHearText, 12,
                                     QFont::Normal, false, m_session);
    QPalette orange = m_warning->palette();
    orange.setColor(QPalette::WindowText, QColor(255, 149, 0));
    m_warning->setPalette(orange);
    sessionColumn->addWidget(m_warning);
    sessionColumn->addWidget(meetingwidgets::text(
        QStringLiteral("Vantorix doesn\u2019t tell the others the call is recorded. Let them know."), 11, QFont::Normal,
        true, m_session));
    column->addWidget(m_session);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(10);
    column->addLayout(m_rowsLayout);
    connect(m_stop, &QPushButton::clicked, &m_model, &CallRecordingBannerModel::stop);
    connect(&m_model, &CallRecordingBannerModel::changed, this, &CallRecordingBanner::refresh);
    refresh();
}

void CallRecordingBanner::refresh()
{
    setVisible(m_model.isVisible());
    const auto session = m_model.session();
    m_session->setVisible(session.has_value());
    m_title->setText(m_model.sessionTitle());
    m_elapsed->setText(m_model.elapsed());
    m_warning->setVisible(session && session->cannotHearCall);
    for (QWidget *row : m_rows)
        delete row;
    m_rows.clear();
    for (const CallRecordingBannerModel::Row &r : m_model.rows()) {
        auto *row = new QWidget(this);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        lines->addWidget(meetingwidgets::line(r.firstLine, 12, QFont::Medium, false, row));
        auto *second = meetingwidgets::text(outsidetext::wrappable(r.secondLine), 11, QFont::Normal, !r.problem, row);
        if (r.problem) {
            QPalette pal = second->palette();
            pal.setColor(QPalette::WindowText, QColor(255, 149, 0));
            second->setPalette(pal);
        }
        lines->addWidget(second);
        h->addLayout(lines, 1);
        const QString id = r.id;
        if (r.upgrade) {
            auto *upgrade = new QPushButton(QStringLiteral("Upgrade"), row);
            h->addWidget(upgrade);
            connect(upgrade, &QPushButton::clicked, &m_model, [this, id] { m_model.openUpgrade(id); });
        }
        auto *tryNow = new QPushButton(QStringLiteral("Try now"), row);
        tryNow->setEnabled(r.canTryNow);
        h->addWidget(tryNow);
        connect(tryNow, &QPushButton::clicked, &m_model, [this, id] { m_model.tryNow(id); });
        auto *folder = new QToolButton(row);
        folder->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
        folder->setAutoRaise(true);
        folder->setToolTip(QStringLiteral("Show the recording in its folder"));
        folder->setAccessibleName(QStringLiteral("Show the recording in its folder"));
        h->addWidget(folder);
        connect(folder, &QToolButton::clicked, &m_model, [this, id] { m_model.showInFolder(id); });
        m_rowsLayout->addWidget(row);
        m_rows << row;
    }
}

void CallRecordingBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(shape, palette().color(QPalette::Base));
    p.setPen(QPen(desktoppalette::primary(palette(), 0.1), 1));
    p.drawPath(shape);
}

#include "moc_CallRecordingBanner.cpp"
