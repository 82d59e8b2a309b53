#include "desktop/views/ProfileMenu.h"

#include "foundation/OutsideText.h"

#include "desktop/views/DesktopPalette.h"
#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/ElidedLabel.h"
#include "settings/views/FocusRingOverlay.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ProfileMenu::ProfileMenu(const QString &email, const QString &planLine, bool settingsSelected, Actions actions,
                         QWidget *parent)
    : QFrame(parent, Qt::Popup), m_actions(std::move(actions))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(260);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 6);
    column->setSpacing(0);
    auto *header = new QVBoxLayout;
    header->setContentsMargins(14, 0, 14, 10);
    header->setSpacing(4);
    auto *address = new QLabel(this);
    address->setTextFormat(Qt::PlainText);
    address->setText(address->fontMetrics().elidedText(email, Qt::ElideRight, 260 - 28));
    address->setToolTip(outsidetext::toolTip(email));
    QFont bold = address->font();
    bold.setWeight(QFont::DemiBold);
    address->setFont(bold);
    header->addWidget(address);
    if (!planLine.isEmpty()) {
        auto *plan = new QLabel(planLine, this);
        plan->setTextFormat(Qt::PlainText);
        plan->setObjectName(QStringLiteral("planLine"));
        QPalette pal = plan->palette();
        pal.setColor(QPalette::WindowText, desktoppalette::adaptiveAccentBlue(this));
        plan->setPalette(pal);
        header->addWidget(plan);
    }
    column->addLayout(header);
    auto *settingsBox = new QVBoxLayout;
    settingsBox->setContentsMargins(8, 0, 8, 0);
    settingsBox->addWidget(addRow(QStringLiteral("Settings"), QStringLiteral("gearshape"), settingsSelected, false,
                                  m_actions.openSettings));
    column->addLayout(settingsBox);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *lineBox = new QVBoxLayout;
    lineBox->setContentsMargins(8, 8, 8, 8);
    lineBox->addWidget(line);
    column->addLayout(lineBox);
    auto *heading = new QLabel(QStringLiteral("Account"), this);
    heading->setTextFormat(Qt::PlainText);
    QFont caps = heading->font();
    caps.setCapitalization(QFont::AllUppercase);
    caps.setBold(true);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    heading->setFont(caps);
    heading->setContentsMargins(14, 0, 14, 8);
    column->addWidget(heading);
    auto *account = new QVBoxLayout;
    account->setContentsMargins(8, 0, 8, 8);
    account->setSpacing(6);
    account->addWidget(addRow(QStringLiteral("Edit Profile"), QStringLiteral("person.crop.circle"), false, false,
                              m_actions.editProfile));
    account->addWidget(
        addRow(QStringLiteral("Billing"), QStringLiteral("creditcard"), false, false, m_actions.billing));
    account->addWidget(addRow(QStringLiteral("Log Out"), QStringLiteral("rectangle.portrait.and.arrow.right"), false,
                              true, m_actions.logOut));
    column->addLayout(account);
    // The keyboard's ring, on the rows the arrow keys reach.
    new FocusRingOverlay(this);
    for (QPushButton *button : std::as_const(m_rows)) {
        button->setProperty("focusRingRadius", 10);
        button->installEventFilter(this);
    }
}

void ProfileMenu::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The menu takes the keys at once: the arrow keys reach its rows.
    setFocus(Qt::PopupFocusReason);
}

bool ProfileMenu::answerKey(QKeyEvent *event)
{
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int at = m_rows.indexOf(qobject_cast<QPushButton *>(focusWidget()));
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        if (m_rows.isEmpty())
            return true;
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        const int count = int(m_rows.size());
        const int next = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
        m_rows.at(next)->setFocus(Qt::TabFocusReason);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (at >= 0)
            m_rows.at(at)->click();
        return true;
    default:
        return false;
    }
}

void ProfileMenu::keyPressEvent(QKeyEvent *event)
{
    if (!answerKey(event))
        QFrame::keyPressEvent(event);
}

bool ProfileMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_rows.contains(qobject_cast<QPushButton *>(watched))
        && answerKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QFrame::eventFilter(watched, event);
}

QPushButton *ProfileMenu::addRow(const QString &title, const QString &symbol, bool selected, bool red,
                                 std::function<void()> action)
{
    auto *button = new QPushButton(title, this);
    // The symbol and the text take the row's colour: red, blue while selected, else the label's.
    const QColor foreground = red ? QColor(0xe5, 0x48, 0x4d)
                                  : (selected ? desktoppalette::accentBlue() : palette().color(QPalette::ButtonText));
    button->setIcon(desktopsymbol::icon(symbol, foreground, 16, devicePixelRatioF()));
    button->setIconSize(QSize(16, 16));
    if (selected) {
        // The checkmark at the trailing edge.
        auto *check = new QLabel(button);
        check->setTextFormat(Qt::PlainText);
        check->setObjectName(QStringLiteral("checkmark"));
        check->setPixmap(QPixmap::fromImage(
            desktopsymbol::image(QStringLiteral("checkmark.circle.fill"), foreground, 16, devicePixelRatioF())));
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *trailing = new QHBoxLayout(button);
        trailing->setContentsMargins(12, 0, 12, 0);
        trailing->addStretch(1);
        trailing->addWidget(check);
    }
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(title);
    button->setCheckable(false);
    QString style = QStringLiteral("QPushButton { text-align: left; padding: 9px 12px; border-radius: 10px; }"
                                   "QPushButton:hover { background: rgba(128,128,128,0.10); }");
    if (selected)
        style += QStringLiteral("QPushButton { background: rgba(128,128,128,0.16); color: %1; }")
                     .arg(desktoppalette::accentBlue().name());
    if (red)
        style += QStringLiteral("QPushButton { color: #e5484d; }");
    button->setStyleSheet(style);
    m_rows.append(button);
    connect(button, &QPushButton::clicked, this, [this, action] {
        if (action)
            action();
        close();
    });
    return button;
}

QPushButton *ProfileMenu::row(const QString &title) const
{
    for (QPushButton *button : m_rows) {
        if (button->accessibleName() == title)
            return button;
    }
    return nullptr;
}

void ProfileMenu::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

#include "moc_ProfileMenu.cpp"
