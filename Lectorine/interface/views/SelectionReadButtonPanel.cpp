#include "Lectorine/interface/views/SelectionReadButtonPanel.h"

#include "Lectorine/engine/ReaderShortcut.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/core/ScreenGeometry.h"
#include "Lectorine/interface/views/SelectionReadPill.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

SelectionReadButtonPanel::SelectionReadButtonPanel(ScreenReaderCenter &center, QColor accent, QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::X11BypassWindowManagerHint),
      m_center(center)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Only the pill shows: the window's corners are clear, and its outline
    // is what it paints.
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("SelectionReadButton"));
    setWindowTitle(QStringLiteral("Read aloud button"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_pill = new SelectionReadPill(accent, this);
    row->addWidget(m_pill);
    connect(m_pill, &QAbstractButton::clicked, this, [this] { m_center.readSelection(false); });
    connect(&m_center, &ScreenReaderCenter::buttonChanged, this, &SelectionReadButtonPanel::follow);
    connect(&m_center.settings(), &ScreenReaderSettings::shortcutChanged, this, &SelectionReadButtonPanel::follow);
    follow();
}

QString SelectionReadButtonPanel::keyGlyph() const
{
    const ReaderShortcut key = m_center.settings().shortcut();
    return key == ReaderShortcut::Off ? QString() : readershortcut::title(key);
}

QString SelectionReadButtonPanel::label() const
{
    const QString key = keyGlyph();
    return key.isEmpty() ? QStringLiteral("Read aloud") : QStringLiteral("Read aloud   ") + key;
}

void SelectionReadButtonPanel::follow()
{
    m_pill->setKey(keyGlyph());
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
