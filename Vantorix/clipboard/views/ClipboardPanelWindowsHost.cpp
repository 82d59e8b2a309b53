#include "clipboard/views/ClipboardPanelWindowsHost.h"

#include "clipboard/ClipboardFeatureCoordinator.h"
#include "clipboard/ClipboardPanelModel.h"
#include "clipboard/views/ClipboardPanelView.h"
#include "clipboard/views/FloatingPanelWindow.h"
#include "clipboard/views/MediaBarView.h"
#include "clipboard/views/PreviewWindow.h"

#include "platform/ScreenProvider.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kHistoryFadeInMs = 150;

// The Ask-AI panel's place when the Ask-AI parts are missing.
class NotAvailableBar : public QWidget {
public:
    explicit NotAvailableBar(const QString &text)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 0, 16, 0);
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.92);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};
} // namespace

ClipboardPanelWindowsHost::ClipboardPanelWindowsHost(Services services)
    : m_s(std::move(services)), m_preview(std::make_unique<PreviewWindow>(m_s.screens, m_s.surfaces))
{
    m_keyboard.setSystemKeys(m_s.hotkeys);
}

ClipboardPanelWindowsHost::~ClipboardPanelWindowsHost()
{
    for (Window w : {Window::History, Window::AskAI, Window::MediaBar})
        delete slot(w).data();
}

QPointer<FloatingPanelWindow> &ClipboardPanelWindowsHost::slot(Window window)
{
    switch (window) {
    case Window::History:
        return m_history;
    case Window::AskAI:
        return m_askAI;
    case Window::MediaBar:
        break;
    }
    return m_mediaBar;
}

FloatingPanelWindow *ClipboardPanelWindowsHost::window(Window window) const
{
    return const_cast<ClipboardPanelWindowsHost *>(this)->slot(window).data();
}

void ClipboardPanelWindowsHost::present(Window which, FloatingPanelWindow *window, const QRectF &frame, int fadeInMs)
{
    close(which);
    slot(which) = window;
    window->present(m_s.screens.space().toWindowSystem(frame).toRect(), fadeInMs);
}

void ClipboardPanelWindowsHost::showHistory(std::shared_ptr<ClipboardPanelModel> model, const QRectF &frame)
{
    auto *view = new ClipboardPanelView(*model, m_s.clock, m_s.shortVersion);
    FloatingPanelWindow::Options options;
    options.escape = m_s.closePanels;
    options.keyboard = &m_keyboard;
    auto *window = new FloatingPanelWindow(view, m_s.surfaces, options);
    window->setWindowTitle(QStringLiteral("Clipboard History"));
    // The model lives as long as the window that paints it.
    QObject::connect(window, &QObject::destroyed, [model] {});
    PreviewWindow *preview = m_preview.get();
    ScreenProvider *screens = &m_s.screens;
    // Beside the panel where it is now: the user may have moved it.
    QObject::connect(model.get(), &ClipboardPanelModel::previewWanted, window,
                     [window, preview, screens](const ClipboardItem &item) {
                         preview->show(item, screens->space().fromWindowSystem(QRectF(window->geometry())));
                     });
    QObject::connect(model.get(), &ClipboardPanelModel::previewDismissed, window, [preview] { preview->hide(); });
    present(Window::History, window, frame, kHistoryFadeInMs);
}

void ClipboardPanelWindowsHost::showAskAI(QWidget *content, const QRectF &frame)
{
    if (!content)
        content = new NotAvailableBar(ClipboardFeatureCoordinator::kAskAINotAvailable);
    FloatingPanelWindow::Options options;
    options.escape = m_s.closePanels;
    options.keyboard = &m_keyboard;
    auto *window = new FloatingPanelWindow(content, m_s.surfaces, options);
    window->setWindowTitle(QStringLiteral("Ask AI"));
    present(Window::AskAI, window, frame, 0);
}

void ClipboardPanelWindowsHost::showMediaBar(QWidget *content, const QRectF &frame)
{
    FloatingPanelWindow::Options options;
    options.takesKeys = false;
    options.cornerRadius = 16;
    if (auto *bar = qobject_cast<MediaBarView *>(content)) {
        // As wide as its window, which holds the bar in its middle.
        bar->resize(std::max(int(frame.width()), bar->width()), bar->height());
        options.outline = bar->barRect();
    }
    auto *window = new FloatingPanelWindow(content, m_s.surfaces, options);
    present(Window::MediaBar, window, frame, 0);
}

void ClipboardPanelWindowsHost::fadeOut(Window which, int milliseconds)
{
    if (FloatingPanelWindow *w = window(which))
        w->fadeOut(milliseconds);
}

void ClipboardPanelWindowsHost::close(Window which)
{
    QPointer<FloatingPanelWindow> &w = slot(which);
    if (!w)
        return;
    if (which == Window::History)
        m_preview->hide();
    // Closed from inside its own content's handlers too: deleted later.
    w->hide();
    w->deleteLater();
    w.clear();
}

bool ClipboardPanelWindowsHost::isShown(Window which) const
{
    return window(which) != nullptr;
}

void ClipboardPanelWindowsHost::askForKeyPermission(const QString &title, const QString &text,
                                                    std::function<void(bool)> answer)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *open = box->addButton(QStringLiteral("Open Settings"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    QObject::connect(box, &QMessageBox::finished, box, [box, open, answer] { answer(box->clickedButton() == open); });
    box->open();
}
