#include "chatviews/views/ChatHubView.h"

#include "chatviews/ChatViewsSettings.h"
#include "floatingbar/views/WindowDragArea.h"

#include "platform/UserDefaults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

double ChatHubView::storedSidebarWidth(UserDefaults &defaults)
{
    using namespace chatviewssettings;
    const double stored = settings::read(defaults, kHubSidebarWidth);
    return std::clamp(stored, kHubSidebarMin, kHubSidebarMax);
}

ChatHubView::ChatHubView(UserDefaults &defaults, std::function<void()> onClose, WindowSurfaces *surfaces,
                         QWidget *parent)
    : QWidget(parent), m_sidebarWidth(storedSidebarWidth(defaults))
{
    setWindowTitle(QStringLiteral("Vantorix Chat Hub"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    auto *sidebar = new QLabel(QStringLiteral("Personal"));
    sidebar->setTextFormat(Qt::PlainText);
    sidebar->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    sidebar->setFixedWidth(int(m_sidebarWidth));
    row->addWidget(sidebar);
    auto *content = new QVBoxLayout;
    auto *close = new QPushButton(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    content->addWidget(close, 0, Qt::AlignRight);
    auto *note = new QLabel(QStringLiteral("Conversations with employees are not available yet."));
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignCenter);
    content->addWidget(note, 1);
    row->addLayout(content, 1);
    auto *drag = new WindowDragArea(body, false);
    drag->setWindowSurfaces(surfaces);
    outer->addWidget(drag);
}

#include "moc_ChatHubView.cpp"
