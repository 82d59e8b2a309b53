#include "app/ScreenContextWiring.h"

#include "app/AppServices.h"
#include "app/FloatingBarWiring.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"
#include "app/FeatureContext.h"

#include "floatingbar/DebugTools.h"
#include "floatingbar/WindowManager.h"
#include "floatingbar/views/WidgetWindow.h"
#include "foundation/FileLog.h"
#include "screencontext/ScreenContextManager.h"
#include "screencontext/views/ScreenContextDebugView.h"
#include "settings/core/SettingsSectionSlots.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/ScreenProvider.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Pasteboard.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace wiring {

namespace {

class ScreenContextToolRole : public ScreenContextTool {
public:
    explicit ScreenContextToolRole(ScreenContextManager &m) : m_manager(m) {}
    void captureContext(bool fullPage) override { m_manager.captureContext(fullPage); }
    void setShowDebugWindow(bool show) override { m_manager.setShowDebugWindow(show); }

private:
    ScreenContextManager &m_manager;
};

// The settings page's "Capture" section: reads the visible text of the
// windows on screen; the debug panel opens with the result.
QWidget *captureSection(const QPointer<ScreenContextManager> &manager)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Screen context"), section);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);
    auto *row = new QHBoxLayout;
    auto *note = new QLabel(QStringLiteral("Read the text of the windows on screen."), section);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    row->addWidget(note, 1);
    auto *capture = new QPushButton(QStringLiteral("Capture"), section);
    row->addWidget(capture);
    column->addLayout(row);
    QObject::connect(capture, &QPushButton::clicked, section, [manager] {
        if (manager)
            manager->captureContext(false);
    });
    if (manager) {
        capture->setEnabled(!manager->isCapturing());
        QObject::connect(manager.data(), &ScreenContextManager::isCapturingChanged, capture,
                         [capture, manager] { capture->setEnabled(manager && !manager->isCapturing()); });
    }
    return section;
}

class ScreenContextFeature : public Feature {
public:
    ScreenContextFeature(AppServices &app, TrayDictation &dictation, ScreenContextSources sources)
        : m_app(app), m_dictation(dictation), m_sources(sources), m_steps(std::make_unique<QThreadPool>())
    {
        // One step at a time, in order, away from the GUI thread.
        m_steps->setMaxThreadCount(1);
        QPointer<ScreenContextManager> *manager = &m_managerRef;
        m_app.settingsSections().set(SettingsSlot::Capture, [manager] { return captureSection(*manager); });
    }

    ~ScreenContextFeature() override
    {
        if (m_windowManager) {
            m_windowManager->setScreenContextTool(nullptr);
            m_windowManager->setScreenContextDebugPanelFactory({});
        }
        m_app.settingsSections().set(SettingsSlot::Capture, {});
        m_manager.reset();
        m_steps->waitForDone();
    }

    QString name() const override { return QStringLiteral("screen context"); }

    void start() override
    {
        if (m_manager)
            return;
        if (!m_sources.capture)
            m_sources.capture = &m_app.screenCapture();
        if (!m_sources.recognizer)
            m_sources.recognizer = &m_app.textRecognizer();
        ScreenContextManager::Services s;
        s.accessibility = &m_app.accessibility();
        s.capture = m_sources.capture;
        s.recognizer = m_sources.recognizer;
        s.applications = &m_app.frontmostApplication();
        s.scheduler = &m_app.scheduler();
        QThreadPool *pool = m_steps.get();
        s.runOffThread = [pool](std::function<void()> step) { pool->start(std::move(step)); };
        m_manager = std::make_unique<ScreenContextManager>(s);
        m_managerRef = m_manager.get();
        m_tool = std::make_unique<ScreenContextToolRole>(*m_manager);

        DictationShell *shell = m_dictation.shell();
        if (!shell || !shell->surfaces || !shell->surfaces->windowManager) {
            verboseLog(QStringLiteral("[ScreenContextWiring] The window manager is not available"));
            return;
        }
        ::WindowManager &wm = *shell->surfaces->windowManager;
        m_windowManager = &wm;
        wm.setScreenContextTool(m_tool.get());
        if (shell->surfaces->hasWindows()) {
            ScreenProvider *screens = &m_app.screens();
            wm.setScreenContextDebugPanelFactory(
                [this, screens](ScreenContextTool &) -> std::unique_ptr<ManagedWindow> {
                    auto *view = new ScreenContextDebugView(
                        *m_manager, [app = &m_app](const QString &text) { app->pasteboard().writeTypedText(text); });
                    view->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
                    return std::make_unique<WidgetWindow>(view, true, *screens);
                });
        }
        QPointer<::WindowManager> manager(&wm);
        QObject::connect(m_manager.get(), &ScreenContextManager::showDebugWindowChanged, m_manager.get(),
                         [this, manager] {
                             if (!manager)
                                 return;
                             if (m_manager->showDebugWindow())
                                 manager->showScreenContextDebug();
                             else
                                 manager->hideScreenContextDebug();
                         });
    }

    ScreenContextManager *manager() const { return m_manager.get(); }

private:
    AppServices &m_app;
    TrayDictation &m_dictation;
    ScreenContextSources m_sources;
    std::unique_ptr<QThreadPool> m_steps;
    std::unique_ptr<ScreenContextManager> m_manager;
    QPointer<ScreenContextManager> m_managerRef;
    std::unique_ptr<ScreenContextToolRole> m_tool;
    QPointer<::WindowManager> m_windowManager;
};

} // namespace

std::unique_ptr<Feature> screenContextFeature(const FeatureContext &context, ScreenContextSources sources)
{
    AppServices &app = context.services;
    TrayDictation &dictation = context.dictation;
    return std::make_unique<ScreenContextFeature>(app, dictation, sources);
}

ScreenContextManager *screenContextManagerOf(Feature &feature)
{
    auto *f = dynamic_cast<ScreenContextFeature *>(&feature);
    return f ? f->manager() : nullptr;
}

} // namespace wiring
