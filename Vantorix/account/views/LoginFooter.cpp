#include "account/views/LoginFooter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

LoginFooter::LoginFooter(double size, QString webSite, std::function<void(const QUrl &)> openLink, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QString text = QStringLiteral(
        "font-size: %1px; color: rgba(255,255,255,%2); background: transparent; border: none; padding: 0;");
    auto label = [&](const QString &t) {
        auto *l = new QLabel(t, this);
        l->setTextFormat(Qt::PlainText);
        l->setStyleSheet(text.arg(size).arg(0.5));
        row->addWidget(l);
    };
    auto link = [&](const QString &t, const QString &path) {
        auto *b = new QPushButton(t, this);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(text.arg(size).arg(0.7));
        const QUrl url(webSite + path);
        QObject::connect(b, &QPushButton::clicked, this, [openLink, url] {
            if (openLink)
                openLink(url);
        });
        row->addWidget(b);
    };
    label(QStringLiteral("by Marrowfen"));
    label(QStringLiteral("·"));
    link(QStringLiteral("Terms"), QStringLiteral("/terms"));
    label(QStringLiteral("·"));
    link(QStringLiteral("Privacy"), QStringLiteral("/privacy"));
    row->addStretch();
}

#include "moc_LoginFooter.cpp"
