#include "account/views/OnboardingTryStepView.h"

#include "foundation/OutsideText.h"

#include "account/TryStepModel.h"
#include "account/views/GlassButton.h"
#include "account/views/OnboardingKeyPrompt.h"
#include "account/views/OnboardingStepFrame.h"
#include "account/views/TakeActivityMark.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

OnboardingTryStepView::OnboardingTryStepView(TryStepModel *model, bool reduceMotion,
                                             std::function<QWidget *(std::function<void()>)> makeShortcutEditor,
                                             QWidget *parent)
    : QWidget(parent), m_model(model), m_makeEditor(std::move(makeShortcutEditor))
{
    m_model->setParent(this);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_frame = new OnboardingStepFrame(3, QStringLiteral("waveform"), this);
    v->addWidget(m_frame);

    // The receiver: a real, focusable editor, nearly invisible and out of the accessibility tree.
    m_receiver = new QPlainTextEdit(m_frame);
    m_receiver->setFixedSize(2, 2);
    m_receiver->setAccessibleName(QString());
    // It holds the focus for the dictated words but is no Tab stop: Tab
    // leaves it for the step's own controls (Skip) instead of typing a tab
    // into it, and Shift+Tab never lands on it.
    m_receiver->setFocusPolicy(Qt::ClickFocus);
    m_receiver->setTabChangesFocus(true);
    auto *faint = new QGraphicsOpacityEffect(m_receiver);
    faint->setOpacity(0.01);
    m_receiver->setGraphicsEffect(faint);
    connect(m_receiver, &QPlainTextEdit::textChanged, this, [this] { m_model->setText(m_receiver->toPlainText()); });
    // The editor keeps the focus after the words arrived: Return there is Continue's.
    m_receiver->installEventFilter(this);
    m_frame->content()->addWidget(m_receiver);

    m_waiting = new QWidget(m_frame);
    auto *w = new QVBoxLayout(m_waiting);
    w->setContentsMargins(0, 0, 0, 0);
    w->setSpacing(20);
    m_keys = new OnboardingKeyPrompt(m_waiting);
    m_keys->setReduceMotion(reduceMotion);
    connect(m_keys, &OnboardingKeyPrompt::clicked, m_model, &TryStepModel::toggleTakeByClick);
    // The status line: the take's level meter or writing dots, then its text.
    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(8);
    m_mark = new TakeActivityMark(m_model->viewModel(), m_waiting);
    m_status = new QLabel(m_waiting);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFixedHeight(22);
    statusRow->addWidget(m_mark, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_status, 1);
    m_skip = new GlassButton(QStringLiteral("Skip"), GlassButton::Style::Link, 0, m_waiting);
    connect(m_skip, &GlassButton::clicked, m_model, &TryStepModel::done);
    w->addWidget(m_keys, 0, Qt::AlignLeft);
    w->addLayout(statusRow);
    w->addWidget(m_skip, 0, Qt::AlignLeft);
    m_frame->content()->addWidget(m_waiting);

    m_done = new QWidget(m_frame);
    auto *d = new QVBoxLayout(m_done);
    d->setContentsMargins(0, 0, 0, 0);
    d->setSpacing(14);
    m_transcript = new QLabel(m_done);
    m_transcript->setTextFormat(Qt::PlainText);
    m_transcript->setWordWrap(true);
    m_transcript->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_transcript->setStyleSheet(
        QStringLiteral("color: white; font-size: 17px; padding: 14px; background: rgba(255,255,255,31);"
                       " border: 1px solid rgba(255,255,255,71); border-radius: 14px;"));
    d->addWidget(m_transcript);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *change = new GlassButton(QStringLiteral("Change key"), GlassButton::Style::Secondary, 46, m_done);
    change->setSymbol(QStringLiteral("keyboard"));
    change->setFixedWidth(160);
    auto *cont = new GlassButton(QStringLiteral("Continue"), GlassButton::Style::Primary, 46, m_done);
    cont->setFixedWidth(170);
    connect(change, &GlassButton::clicked, m_model, &TryStepModel::toggleKeyEditor);
    connect(cont, &GlassButton::clicked, m_model, &TryStepModel::done);
    buttons->addWidget(change);
    buttons->addWidget(cont);
    buttons->addStretch();
    d->addSpacing(4);
    d->addLayout(buttons);
    m_frame->content()->addWidget(m_done);

    connect(m_model, &TryStepModel::changed, this, &OnboardingTryStepView::sync);
    sync();
}

void OnboardingTryStepView::focusReceiver()
{
    if (m_receiver->toPlainText() != m_model->text())
        m_receiver->setPlainText(m_model->text());
    m_receiver->setFocus();
}

void OnboardingTryStepView::showEvent(QShowEvent *)
{
    focusReceiver();
}

bool OnboardingTryStepView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_receiver && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_model->isDone()) {
            m_model->done();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OnboardingTryStepView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_model->isDone()) {
        m_model->done();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingTryStepView::sync()
{
    const bool done = m_model->isDone();
    m_frame->setTitle(m_model->title());
    m_frame->setDetail(m_model->detail());
    if (m_model->text().isEmpty() && !m_receiver->toPlainText().isEmpty())
        m_receiver->clear();
    m_waiting->setVisible(!done);
    m_done->setVisible(done);
    m_keys->setKeys(m_model->keycapLabels());
    m_keys->setHeld(m_model->isRecording());
    m_keys->setEnabled(!m_model->isTranscribing());
    m_keys->setToolTip(outsidetext::toolTip(m_model->keyTooltip()));
    m_keys->setAccessibleName(m_model->keyAccessibilityLabel());
    m_mark->setKind(m_model->isRecording()          ? TakeActivityMark::Kind::Meter
                        : m_model->isTranscribing() ? TakeActivityMark::Kind::Dots
                                                    : TakeActivityMark::Kind::None);
    m_status->setText(m_model->statusLine());
    const bool problem = !m_model->isRecording() && !m_model->isTranscribing() && m_model->problem();
    m_status->setStyleSheet(problem ? QStringLiteral("color: rgb(255,209,209); font-size: 13px;")
                                    : QStringLiteral("color: rgba(255,255,255,%1); font-size: 13px; font-weight: 500;")
                                          .arg(m_model->isRecording() || m_model->isTranscribing() ? 217 : 153));
    auto *skipEffect = qobject_cast<QGraphicsOpacityEffect *>(m_skip->graphicsEffect());
    if (!skipEffect) {
        skipEffect = new QGraphicsOpacityEffect(m_skip);
        m_skip->setGraphicsEffect(skipEffect);
    }
    skipEffect->setOpacity(m_model->skipVisible() ? 1.0 : 0.0);
    m_skip->setEnabled(m_model->skipVisible());
    m_transcript->setText(m_model->text().trimmed());
    if (m_model->isEditingKey() && !m_editor) {
        if (m_makeEditor)
            m_editor = m_makeEditor([this] { m_model->keyEditorDone(); });
        if (!m_editor) {
            auto *none = new QLabel(QStringLiteral("Changing the key is not available here."), m_done);
            none->setTextFormat(Qt::PlainText);
            none->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179);"));
            m_editor = none;
        }
        static_cast<QVBoxLayout *>(m_done->layout())->insertWidget(1, m_editor);
    } else if (!m_model->isEditingKey() && m_editor) {
        m_editor->deleteLater();
        m_editor = nullptr;
    }
}

#include "moc_OnboardingTryStepView.cpp"
