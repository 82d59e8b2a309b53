#include "shell/views/FooterView.h"

#include "platform/desktop/AppIcons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

FooterView::FooterView(std::function<void()> onOpenDesktopWindow, const QString &versionString, QWidget *parent)
    : QWidget(parent), m_open(new QPushButton(QStringLiteral("Open Vantorix  Ctrl O"), this)),
      m_quit(new QPushButton(appicons::icon(QLatin1String(appicons::kQuit)), QString(), this)),
      m_version(new QLabel(QStringLiteral("v") + versionString, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_open->setFlat(true);
    m_open->setToolTip(QStringLiteral("The Dictionary and Shortcuts pages add words and phrases"));
    row->addWidget(m_open);
    row->addStretch();
    m_version->setTextFormat(Qt::PlainText);
    row->addWidget(m_version);
    m_quit->setFlat(true);
    m_quit->setToolTip(QStringLiteral("Quit Vantorix"));
    m_quit->setAccessibleName(QStringLiteral("Quit Vantorix"));
    row->addWidget(m_quit);
    column->addLayout(row);
    connect(m_open, &QPushButton::clicked, this, [onOpenDesktopWindow] {
        if (onOpenDesktopWindow)
            onOpenDesktopWindow();
    });
    auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+O")), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, m_open, &QPushButton::click);
    connect(m_quit, &QPushButton::clicked, this, &FooterView::quitRequested);
}

QString FooterView::versionText() const
{
    return m_version->text();
}

#include "moc_FooterView.cpp"
