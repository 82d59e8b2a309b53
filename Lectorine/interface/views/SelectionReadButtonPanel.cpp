#include "Lectorine/interface/views/SelectionReadButtonPanel.h"

#include "Lectorine/engine/ReaderShortcut.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/core/ScreenGeometry.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

SelectionReadButtonPanel::SelectionReadButtonPanel(ScreenReaderCenter &center, QColor accent, QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::X11BypassWindowManagerHint),
      m_center(center)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("SelectionReadButton"));
    setWindowTitle(QStringLiteral("Read aloud button"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("SelectionReadButtonPill"));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: 600; padding: 7px 12px; "
                                           "border: none; border-radius: 14px; background: %1; }"
                                           "QPushButton:hover { background: %2; }")
                                .arg(accent.name(), accent.lighter(115).name()));
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] { m_center.readSelection(false); });
    connect(&m_center, &ScreenReaderCenter::buttonChanged, this, &SelectionReadButtonPanel::follow);
    connect(&m_center.settings(), &ScreenReaderSettings::shortcutChanged, this, &SelectionReadButtonPanel::follow);
    follow();
}

QString SelectionReadButtonPanel::label() const
{
    const ReaderShortcut key = m_center.settings().shortcut();
    if (key == ReaderShortcut::Off)
        return QStringLiteral("Read aloud");
    return QStringLiteral("Read aloud   ") + readershortcut::title(key);
}

void SelectionReadButtonPanel::follow()
{
    m_button->setText(label());
    const std::optional<QPointF> at = m_center.buttonPoint();
    if (!at) {
        hide();
        return;
    }
    adjustSize();
    QScreen *screen = QGuiApplication::screenAt(at->toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRectF area = screen ? QRectF(screen->availableGeometry()) : QRectF();
    const QPointF origin = screengeometry::selectionButtonOrigin(*at, QSizeF(size()), area);
    move(origin.toPoint());
    show();
    raise();
}

#include "moc_SelectionReadButtonPanel.cpp"
