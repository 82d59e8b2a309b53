#include "Holdwell/recentmedia/views/RecentMediaProjectMenu.h"

#include "foundation/OutsideText.h"

#include "Holdwell/recentmedia/RecentMediaLogging.h"
#include "Holdwell/recentmedia/ShelfGeometry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// The accent colour of the desktop pages, for a project without its own.
const QColor kProjectAccent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
constexpr int kMenuGrabRetryMs = 50;
constexpr double kMenuListMaxHeight = 220;

QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && (text.at(from) == QLatin1Char(' ') || text.at(from) == QLatin1Char('\t')))
        ++from;
    while (to > from && (text.at(to - 1) == QLatin1Char(' ') || text.at(to - 1) == QLatin1Char('\t')))
        --to;
    return text.mid(from, to - from);
}

QIcon projectDot(const std::optional<QString> &colour)
{
    QPixmap dot(18, 18);
    dot.setDevicePixelRatio(2);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(shelfgeometry::projectColour(colour).value_or(kProjectAccent));
    p.drawEllipse(QRectF(0, 0, 9, 9));
    return QIcon(dot);
}

// Makes the project; on success saves the item to it. The menu may be gone
// by then: the save still starts, and only that menu is told.
QCoro::Task<void> createAndSave(ClipboardProjectsHub &hub, ClipboardItem item, QString name,
                                QPointer<RecentMediaProjectMenu> menu,
                                std::function<void(const std::optional<ClipboardProject> &, const QString &)> done)
{
    QPointer<ClipboardProjectsHub> alive(&hub);
    std::optional<ClipboardProject> made;
    QString error;
    try {
        ClipboardProject project = co_await hub.createProject(name);
        made = project;
    } catch (const ClipboardProjectsError &) {
        error = ClipboardProjectsError::description();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("The project could not be made.");
    }
    if (made && alive)
        alive->save(item, *made);
    if (menu)
        done(made, error);
}
} // namespace

RecentMediaProjectMenu::RecentMediaProjectMenu(const ClipboardItem &item, ClipboardProjectsHub &hub, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_item(item), m_hub(hub)
{
    setWindowTitle(QStringLiteral("Save to"));
    // Opaque: the menu takes every click in its rectangle (a shaped window's
    // outline came back without input on some window managers).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedWidth(int(shelfgeometry::kMenuWidth));
    setStyleSheet(QStringLiteral(
        "QLabel { color: white; } QLineEdit { color: white; background: transparent; border: none; }"
        "QPushButton { text-align: left; color: white; border: none; padding: 7px 9px; border-radius: 8px; }"
        "QPushButton:hover { background: rgba(255,255,255,26); }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 9, 14, 3);
    header->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Save to"));
    title->setTextFormat(Qt::PlainText);
    QFont small = title->font();
    small.setPixelSize(11);
    small.setWeight(QFont::DemiBold);
    title->setFont(small);
    title->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150);"));
    header->addWidget(title);
    header->addStretch(1);
    m_loading = new QProgressBar;
    m_loading->setRange(0, 0);
    m_loading->setFixedSize(40, 6);
    m_loading->setTextVisible(false);
    header->addWidget(m_loading);
    column->addLayout(header);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_rows = new QWidget;
    m_rows->setAttribute(Qt::WA_TranslucentBackground);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(8, 4, 8, 4);
    m_rowsLayout->setSpacing(2);
    m_scroll->setWidget(m_rows);
    column->addWidget(m_scroll);

    auto *newRow = new QHBoxLayout;
    newRow->setContentsMargins(14, 9, 14, 9);
    newRow->setSpacing(8);
    auto *plus = new QLabel(QStringLiteral("+"));
    plus->setTextFormat(Qt::PlainText);
    plus->setFixedWidth(9);
    newRow->addWidget(plus);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("newProjectName"));
    m_name->setPlaceholderText(QStringLiteral("New project\u2026"));
    newRow->addWidget(m_name, 1);
    m_busy = new QProgressBar;
    m_busy->setRange(0, 0);
    m_busy->setFixedSize(28, 6);
    m_busy->setTextVisible(false);
    newRow->addWidget(m_busy);
    m_create = new QToolButton;
    m_create->setObjectName(QStringLiteral("createProject"));
    m_create->setText(QStringLiteral("\u21b5"));
    m_create->setAccessibleName(QStringLiteral("Create project"));
    m_create->setAutoRaise(true);
    newRow->addWidget(m_create);
    column->addLayout(newRow);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("inlineError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(12, 0, 12, 0);
    m_error->setStyleSheet(QStringLiteral("color: #ff453a; font-size: 10px;"));
    column->addWidget(m_error);
    // A menu taller than its content (the least height) keeps it at the top.
    column->addStretch(1);

    connect(m_name, &QLineEdit::textChanged, this, &RecentMediaProjectMenu::updateControls);
    connect(m_name, &QLineEdit::returnPressed, this, &RecentMediaProjectMenu::createFromField);
    connect(m_create, &QToolButton::clicked, this, &RecentMediaProjectMenu::createFromField);
    connect(&m_hub, &ClipboardProjectsHub::projectsChanged, this, &RecentMediaProjectMenu::rebuildRows);
    connect(&m_hub, &ClipboardProjectsHub::isLoadingProjectsChanged, this, &RecentMediaProjectMenu::updateControls);
    rebuildRows();
    updateControls();
}

RecentMediaProjectMenu::~RecentMediaProjectMenu()
{
    if (m_grabbed)
        releaseKeyboard();
}

QString RecentMediaProjectMenu::inlineError() const
{
    return m_error->text();
}

void RecentMediaProjectMenu::rebuildRows()
{
    while (QLayoutItem *row = m_rowsLayout->takeAt(0)) {
        delete row->widget();
        delete row;
    }
    const QList<ClipboardProject> projects = m_hub.projects();
    for (const ClipboardProject &project : projects) {
        const QString count = project.assetCount >= 1 ? QStringLiteral("   %1").arg(project.assetCount) : QString();
        auto *row = new QPushButton(projectDot(project.color), project.name + count);
        row->setObjectName(QStringLiteral("projectRow"));
        row->setAccessibleName(outsidetext::accessibleText(project.name));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        connect(row, &QPushButton::clicked, this, [this, project] { saveTo(project); });
        m_rowsLayout->addWidget(row);
    }
    m_scroll->setVisible(!projects.isEmpty());
    // The list is as tall as its rows, up to 220; beyond that it scrolls.
    int rowsHeight = m_rowsLayout->contentsMargins().top() + m_rowsLayout->contentsMargins().bottom();
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (QWidget *row = m_rowsLayout->itemAt(i)->widget()) {
            row->ensurePolished();
            rowsHeight += row->sizeHint().height() + (i > 0 ? m_rowsLayout->spacing() : 0);
        }
    m_scroll->setFixedHeight(int(std::min<double>(rowsHeight, kMenuListMaxHeight)));
    // The list arrived while open: the menu grows from its top edge.
    if (isVisible())
        setGeometry(QRect(geometry().topLeft(), QSize(width(), int(shelfgeometry::menuHeight(fittingHeight())))));
}

void RecentMediaProjectMenu::updateControls()
{
    m_loading->setVisible(m_hub.isLoadingProjects());
    m_busy->setVisible(m_creating);
    m_create->setVisible(!m_creating && !trimmedOfSpacesAndTabs(m_name->text()).isEmpty());
    m_error->setVisible(!m_error->text().isEmpty());
}

double RecentMediaProjectMenu::fittingHeight()
{
    ensurePolished();
    if (QLayout *l = layout())
        l->activate();
    return layout()
        ? layout()->heightForWidth(width()) > 0 ? layout()->heightForWidth(width()) : layout()->sizeHint().height()
        : sizeHint().height();
}

void RecentMediaProjectMenu::open()
{
    m_hub.refresh();
    show();
    raise();
    // The grab brings every key to the menu; the field is where they go.
    m_name->setFocus();
    takeKeys(10);
}

// The window manager maps the window a moment after show(): the grab is
// refused until then, so it is asked again a few times.
void RecentMediaProjectMenu::takeKeys(int attemptsLeft)
{
    if (!isVisible() || m_grabbed)
        return;
    QWindow *window = windowHandle();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window && window->setKeyboardGrabEnabled(true)) {
        grabKeyboard();
        m_grabbed = true;
        if (!m_name->hasFocus())
            m_name->setFocus();
        return;
    }
    if (attemptsLeft > 1) {
        QTimer::singleShot(kMenuGrabRetryMs, this, [this, attemptsLeft] { takeKeys(attemptsLeft - 1); });
        return;
    }
    qCDebug(lcRecentMedia) << "[RecentMediaProjectMenu] keyboard grab refused; activating the menu";
    activateWindow();
}

void RecentMediaProjectMenu::saveTo(const ClipboardProject &project)
{
    qCDebug(lcRecentMedia) << "[RecentMediaProjectMenu] saving the item to a project";
    m_hub.save(m_item, project);
    Q_EMIT closeRequested();
}

void RecentMediaProjectMenu::createFromField()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty() || m_creating)
        return;
    m_creating = true;
    m_error->clear();
    updateControls();
    QPointer<RecentMediaProjectMenu> self(this);
    createAndSave(m_hub, m_item, name, self,
                  [self](const std::optional<ClipboardProject> &project, const QString &error) {
                      if (self)
                          self->creationFinished(project, error);
                  });
}

void RecentMediaProjectMenu::creationFinished(const std::optional<ClipboardProject> &project, const QString &error)
{
    m_creating = false;
    if (project) {
        updateControls();
        Q_EMIT closeRequested();
        return;
    }
    m_error->setText(error);
    updateControls();
}

void RecentMediaProjectMenu::keyPressEvent(QKeyEvent *event)
{
    if (m_forwarding) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    // The keyboard grab delivers the keys to the menu itself: they go on to
    // the focused widget (the name field), as if it had them directly.
    QWidget *target = focusWidget();
    if (target && target != this) {
        m_forwarding = true;
        event->setAccepted(false);
        QCoreApplication::sendEvent(target, event);
        m_forwarding = false;
        if (event->isAccepted())
            return;
    }
    QWidget::keyPressEvent(event);
}

void RecentMediaProjectMenu::keyReleaseEvent(QKeyEvent *event)
{
    if (m_forwarding) {
        event->ignore();
        return;
    }
    QWidget *target = focusWidget();
    if (target && target != this) {
        m_forwarding = true;
        QCoreApplication::sendEvent(target, event);
        m_forwarding = false;
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void RecentMediaProjectMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(36, 36, 40));
    p.setPen(QPen(QColor(255, 255, 255, 31), 1));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

#include "moc_RecentMediaProjectMenu.cpp"
