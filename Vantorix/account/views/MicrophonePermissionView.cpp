#include "account/views/MicrophonePermissionView.h"

#include "platform/desktop/AppIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *plain(const QString &t, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}
}

MicrophonePermissionView::MicrophonePermissionView(std::function<void()> onOpenSettings,
                                                   std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(420, 320);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(20);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setTextFormat(Qt::PlainText);
    icon->setFixedSize(44, 44);
    icon->setPixmap(QPixmap::fromImage(appicons::applicationImage(44)));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(plain(QStringLiteral("Microphone Permission Required"),
                            QStringLiteral("font-size: 20px; font-weight: 600;"), this));
    titles->addWidget(plain(QStringLiteral("Vantorix needs microphone access to transcribe audio."),
                            QStringLiteral("font-size: 13px; color: palette(mid);"), this));
    header->addLayout(titles, 1);
    v->addLayout(header);
    auto *steps = new QVBoxLayout;
    steps->setSpacing(8);
    steps->addWidget(plain(QStringLiteral("To enable microphone access:"),
                           QStringLiteral("font-size: 13px; font-weight: 600;"), this));
    auto *list = new QVBoxLayout;
    list->setSpacing(4);
    for (const QString &s :
         {QStringLiteral("1. Click \"Open Settings\" below."),
          QStringLiteral("2. Navigate to Privacy & Security → Microphone."),
          QStringLiteral("3. Find Vantorix in the list."), QStringLiteral("4. Turn on the toggle for Vantorix.")})
        list->addWidget(plain(s, QStringLiteral("font-size: 13px;"), this));
    steps->addLayout(list);
    v->addLayout(steps);
    v->addWidget(plain(QStringLiteral("Note: You may need to restart Vantorix after granting permission."),
                       QStringLiteral("font-size: 11px; color: palette(mid);"), this));
    v->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *open = new QPushButton(QStringLiteral("Open Settings"), this);
    open->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [onDismiss] {
        if (onDismiss)
            onDismiss();
    });
    connect(open, &QPushButton::clicked, this, [onOpenSettings] {
        if (onOpenSettings)
            onOpenSettings();
    });
    buttons->addWidget(ok);
    buttons->addWidget(open);
    v->addLayout(buttons);
}

#include "moc_MicrophonePermissionView.cpp"
