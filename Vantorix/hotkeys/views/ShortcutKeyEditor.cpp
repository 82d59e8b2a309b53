#include "hotkeys/views/ShortcutKeyEditor.h"

#include "platform/KeyNames.h"

#include "hotkeys/ShortcutKeyEditorModel.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "hotkeys/views/KeyEventCodes.h"
#include "home/core/AccentColors.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLabel *textLabel(const QString &text, qreal pixelSize, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    label->setFont(font);
    return label;
}
} // namespace

ShortcutKeyEditor::ShortcutKeyEditor(VoiceHotkeyTarget target, std::optional<Binding> enabled, VoiceHotkeyStore &store,
                                     QWidget *parent)
    : QWidget(parent), m_model(new ShortcutKeyEditorModel(target, store, this)), m_enabled(std::move(enabled)),
      m_reset(new QPushButton(this)), m_close(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The texts wrap: the editor fits the popover's fixed width, whatever the key names.
    QLabel *title = textLabel(QStringLiteral("Press the new keys"), 12, QFont::Medium, this);
    title->setWordWrap(true);
    texts->addWidget(title);
    QLabel *hint = textLabel(QStringLiteral("%1, %2, %3 or %4 with a key. Esc to cancel.")
                                 .arg(keynames::control(), keynames::alt(), keynames::shift(), keynames::super()),
                             10.5, QFont::Normal, this);
    // Full text ink: the placeholder grey reads below 4.5:1 on the popover.
    hint->setForegroundRole(QPalette::WindowText);
    hint->setObjectName(QStringLiteral("shortcut-editor-prompt"));
    hint->setWordWrap(true);
    texts->addWidget(hint);
    header->addLayout(texts, 1);
    header->addSpacing(6);

    m_reset->setFlat(true);
    m_reset->setFocusPolicy(Qt::NoFocus);
    QFont resetFont = m_reset->font();
    resetFont.setPixelSize(11);
    resetFont.setWeight(QFont::Medium);
    m_reset->setFont(resetFont);
    QPalette resetPalette = m_reset->palette();
    resetPalette.setColor(QPalette::ButtonText, accentBlue());
    m_reset->setPalette(resetPalette);
    header->addWidget(m_reset);

    m_close->setText(QStringLiteral("\u2715"));
    m_close->setAutoRaise(true);
    m_close->setFixedSize(18, 18);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setToolTip(QStringLiteral("Cancel"));
    m_close->setAccessibleName(QStringLiteral("Cancel"));
    header->addWidget(m_close);
    layout->addLayout(header);

    if (m_enabled) {
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        layout->addWidget(divider);
        auto *row = new QHBoxLayout;
        m_switchLabel = textLabel(m_model->switchTitle(), 12, QFont::Normal, this);
        row->addWidget(m_switchLabel);
        row->addStretch(1);
        m_switch = new QCheckBox(this);
        m_switch->setFocusPolicy(Qt::NoFocus);
        m_switch->setAccessibleName(m_model->switchTitle());
        m_switch->setChecked(m_enabled->get());
        row->addWidget(m_switch);
        layout->addLayout(row);
        connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
            if (m_enabled->get() != on)
                m_enabled->set(on);
        });
    }

    connect(m_reset, &QPushButton::clicked, m_model, &ShortcutKeyEditorModel::resetToDefault);
    connect(m_close, &QToolButton::clicked, this, &ShortcutKeyEditor::done);
    connect(m_model, &ShortcutKeyEditorModel::done, this, &ShortcutKeyEditor::done);
    const auto update = [this] { refresh(); };
    connect(&store, &VoiceHotkeyStore::dictationChanged, this, update);
    connect(&store, &VoiceHotkeyStore::chatChanged, this, update);
    connect(&store, &VoiceHotkeyStore::translateChanged, this, update);
    refresh();
}

ShortcutKeyEditor::~ShortcutKeyEditor()
{
    removeKeyMonitor();
}

void ShortcutKeyEditor::refresh()
{
    m_reset->setText(m_model->resetTitle());
    m_reset->setVisible(m_model->showsReset());
    if (m_switch && m_enabled)
        m_switch->setChecked(m_enabled->get());
}

void ShortcutKeyEditor::installKeyMonitor()
{
    removeKeyMonitor();
    qApp->installEventFilter(this);
    m_monitorInstalled = true;
}

void ShortcutKeyEditor::removeKeyMonitor()
{
    if (!m_monitorInstalled)
        return;
    qApp->removeEventFilter(this);
    m_monitorInstalled = false;
}

bool ShortcutKeyEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // the key comes as a key press, not as a shortcut
        return true;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (keyevents::isModifierKey(key->key()))
        return true;
    if (const auto keysym = keyevents::keysymForQtKey(key->key()))
        m_model->handleEditorKey(*keysym, keyevents::eventFlags(key->modifiers()));
    return true;
}

void ShortcutKeyEditor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 9, 9);
    p.fillPath(path, accentBlueWash());
}

void ShortcutKeyEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installKeyMonitor();
    // The keys reach the editor only while its window is the active one.
    if (QWidget *top = window(); top && !top->isActiveWindow()) {
        top->activateWindow();
        top->raise();
    }
}

void ShortcutKeyEditor::hideEvent(QHideEvent *event)
{
    removeKeyMonitor();
    QWidget::hideEvent(event);
}

#include "moc_ShortcutKeyEditor.cpp"
