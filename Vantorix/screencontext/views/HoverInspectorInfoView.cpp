#include "screencontext/views/HoverInspectorInfoView.h"

#include "screencontext/HoverInspectorManager.h"
#include "screencontext/views/HoverInspectorFormat.h"

#include "platform/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

HoverInspectorInfoView::HoverInspectorInfoView(HoverInspectorManager &inspector, NotificationCenter &notifications,
                                               QWidget *parent)
    : QWidget(parent), m_inspector(inspector)
{
    setWindowTitle(QStringLiteral("Hover Inspector"));
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_element = new QLabel(this);
    m_element->setTextFormat(Qt::PlainText); // other applications' titles
    m_element->setWordWrap(true);
    m_element->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_events = new QListWidget(this);
    auto *buttons = new QHBoxLayout;
    m_freeze = new QPushButton(this);
    m_freeze->setCheckable(true);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(m_freeze);
    buttons->addStretch();
    buttons->addWidget(m_close);
    layout->addWidget(m_status);
    layout->addWidget(m_element);
    layout->addWidget(new QLabel(QStringLiteral("Recent pointer input"), this));
    layout->addWidget(m_events, 1);
    layout->addLayout(buttons);

    connect(m_freeze, &QPushButton::toggled, this, [this](bool on) { m_inspector.setFrozen(on); });
    connect(m_close, &QPushButton::clicked, this,
            [&notifications] { notifications.post(QStringLiteral("HoverInspectorClose")); });
    connect(&inspector, &HoverInspectorManager::hoveredChanged, this, &HoverInspectorInfoView::refreshElement);
    connect(&inspector, &HoverInspectorManager::enabledChanged, this, &HoverInspectorInfoView::refreshStatus);
    connect(&inspector, &HoverInspectorManager::lastErrorChanged, this, &HoverInspectorInfoView::refreshStatus);
    connect(&inspector, &HoverInspectorManager::frozenChanged, this, &HoverInspectorInfoView::refreshStatus);
    connect(&inspector, &HoverInspectorManager::hoveringSelfChanged, this, &HoverInspectorInfoView::refreshStatus);
    connect(&inspector, &HoverInspectorManager::recentEventsChanged, this, &HoverInspectorInfoView::refreshEvents);
    refreshElement();
    refreshStatus();
    refreshEvents();
}

void HoverInspectorInfoView::refreshElement()
{
    m_element->setText(hoverinspectorformat::elementRows(m_inspector.hovered()).join(QLatin1Char('\n')));
}

void HoverInspectorInfoView::refreshStatus()
{
    QString text;
    if (m_inspector.lastError())
        text = *m_inspector.lastError();
    else if (!m_inspector.enabled())
        text = QStringLiteral("Stopped");
    else if (m_inspector.frozen())
        text = QStringLiteral("Frozen");
    else if (m_inspector.hoveringSelf())
        text = QStringLiteral("Live (over this panel: showing the last element)");
    else
        text = QStringLiteral("Live");
    m_status->setText(text);
    const QSignalBlocker block(m_freeze);
    m_freeze->setChecked(m_inspector.frozen());
    m_freeze->setText(m_inspector.frozen() ? QStringLiteral("Unfreeze") : QStringLiteral("Freeze"));
}

void HoverInspectorInfoView::refreshEvents()
{
    m_events->clear();
    for (const RecentInputEvent &e : m_inspector.recentEvents())
        m_events->addItem(hoverinspectorformat::eventRow(e));
}

#include "moc_HoverInspectorInfoView.cpp"
