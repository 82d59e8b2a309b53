#include "platform/desktop/linux/LinuxSystemControl.h"

#include "platform/linux/GObjectLibrary.h"
#include "platform/linux/GioLibrary.h"

#include "platform/desktop/KeySender.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"

#include "platform/PlatformLogging.h"
#include "platform/linux/PulseLibrary.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <mutex>

namespace {

constexpr int kDBusTimeoutMs = 3000;

// The sound server's library, loaded at the first change of the volume or
// mute (a voice command's), not at the launch.
const pulselibrary::Functions &controlPulse()
{
    return pulselibrary::functions();
}

// One connection to the sound server for one request: connect, ask, end.
class PulseRequest {
public:
    PulseRequest()
    {
        if (!controlPulse().loaded) {
            // The command then fails as it does without a sound server; the
            // reason is said once for the run.
            static std::once_flag said;
            std::call_once(said, [] {
                qCWarning(lcPlatform).noquote()
                    << "[LinuxSystemControl] The volume and mute cannot be changed:" << controlPulse().error;
            });
            return;
        }
        m_loop = controlPulse().pa_threaded_mainloop_new();
        if (!m_loop)
            return;
        m_context = controlPulse().pa_context_new(controlPulse().pa_threaded_mainloop_get_api(m_loop), "Vantorix");
        if (!m_context)
            return;
        controlPulse().pa_context_set_state_callback(
            m_context,
            [](pa_context *, void *loop) {
                controlPulse().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
            },
            m_loop);
        if (controlPulse().pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        controlPulse().pa_threaded_mainloop_lock(m_loop);
        if (controlPulse().pa_threaded_mainloop_start(m_loop) < 0) {
            controlPulse().pa_threaded_mainloop_unlock(m_loop);
            return;
        }
        m_started = true;
        for (;;) {
            const pa_context_state_t state = controlPulse().pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY) {
                m_ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            controlPulse().pa_threaded_mainloop_wait(m_loop);
        }
        controlPulse().pa_threaded_mainloop_unlock(m_loop);
    }
    ~PulseRequest()
    {
        if (m_context) {
            if (m_started)
                controlPulse().pa_threaded_mainloop_lock(m_loop);
            controlPulse().pa_context_disconnect(m_context);
            controlPulse().pa_context_unref(m_context);
            if (m_started)
                controlPulse().pa_threaded_mainloop_unlock(m_loop);
        }
        if (m_loop) {
            if (m_started)
                controlPulse().pa_threaded_mainloop_stop(m_loop);
            controlPulse().pa_threaded_mainloop_free(m_loop);
        }
    }
    bool ready() const { return m_ready; }

    std::optional<pa_cvolume> sinkVolume()
    {
        struct Result {
            pa_threaded_mainloop *loop;
            std::optional<pa_cvolume> volume;
        } result{m_loop, std::nullopt};
        controlPulse().pa_threaded_mainloop_lock(m_loop);
        pa_operation *op = controlPulse().pa_context_get_sink_info_by_name(
            m_context, "@DEFAULT_SINK@",
            [](pa_context *, const pa_sink_info *info, int eol, void *data) {
                auto *r = static_cast<Result *>(data);
                if (!eol && info)
                    r->volume = info->volume;
                controlPulse().pa_threaded_mainloop_signal(r->loop, 0);
            },
            &result);
        wait(op);
        controlPulse().pa_threaded_mainloop_unlock(m_loop);
        return result.volume;
    }

    bool setSinkVolume(const pa_cvolume &volume)
    {
        return run([&](pa_context_success_cb_t cb, void *data) {
            return controlPulse().pa_context_set_sink_volume_by_name(m_context, "@DEFAULT_SINK@", &volume, cb, data);
        });
    }
    bool setSinkMute(bool mute)
    {
        return run([&](pa_context_success_cb_t cb, void *data) {
            return controlPulse().pa_context_set_sink_mute_by_name(m_context, "@DEFAULT_SINK@", mute ? 1 : 0, cb, data);
        });
    }

private:
    void wait(pa_operation *op)
    {
        if (!op)
            return;
        while (controlPulse().pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            controlPulse().pa_threaded_mainloop_wait(m_loop);
        controlPulse().pa_operation_unref(op);
    }
    template<class F>
    bool run(F start)
    {
        struct Result {
            pa_threaded_mainloop *loop;
            bool ok = false;
        } result{m_loop};
        controlPulse().pa_threaded_mainloop_lock(m_loop);
        pa_operation *op = start(
            [](pa_context *, int success, void *data) {
                auto *r = static_cast<Result *>(data);
                r->ok = success != 0;
                controlPulse().pa_threaded_mainloop_signal(r->loop, 0);
            },
            &result);
        wait(op);
        controlPulse().pa_threaded_mainloop_unlock(m_loop);
        return result.ok;
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_started = false;
    bool m_ready = false;
};

QString gstring(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

LinuxSystemControl::LinuxSystemControl(LinuxFrontmostApplication &windows, KeySender &keys)
    : m_windows(windows), m_keys(keys)
{}

LinuxSystemControl::~LinuxSystemControl() = default;

QList<RunningApplication> LinuxSystemControl::runningApplications()
{
    return m_windows.taskbarApplications();
}

QList<DesktopEntryApplication> LinuxSystemControl::installedApplications()
{
    QList<DesktopEntryApplication> apps;
    if (!giolibrary::loaded())
        return apps;
    GList *all = giolibrary::functions().g_app_info_get_all();
    for (GList *l = all; l; l = l->next) {
        GAppInfo *info = G_APP_INFO(l->data);
        if (!giolibrary::functions().g_app_info_should_show(info) || !giolibrary::isDesktopAppInfo(info))
            continue;
        const QString file = gstring(giolibrary::functions().g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)));
        const QString name = gstring(giolibrary::functions().g_app_info_get_name(info));
        if (file.isEmpty() || name.isEmpty())
            continue;
        QString icon;
        if (GIcon *gicon = giolibrary::functions().g_app_info_get_icon(info)) {
            gchar *text = giolibrary::functions().g_icon_to_string(gicon);
            icon = gstring(text);
            g_free(text);
        }
        apps << DesktopEntryApplication{name, file, icon, gstring(giolibrary::functions().g_app_info_get_id(info))};
    }
    g_list_free_full(all, gobjectlibrary::functions().g_object_unref);
    return apps;
}

std::optional<DesktopEntryApplication> LinuxSystemControl::schemeHandler(const QString &scheme)
{
    if (!giolibrary::loaded())
        return std::nullopt;
    GAppInfo *info = giolibrary::functions().g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData());
    if (!info)
        return std::nullopt;
    std::optional<DesktopEntryApplication> handler;
    if (giolibrary::isDesktopAppInfo(info)) {
        const QString file = gstring(giolibrary::functions().g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)));
        const QString name = gstring(giolibrary::functions().g_app_info_get_name(info));
        if (!file.isEmpty())
            handler = DesktopEntryApplication{name, file};
    }
    gobjectlibrary::functions().g_object_unref(info);
    return handler;
}

std::optional<RunningApplication> LinuxSystemControl::frontmost()
{
    return m_windows.frontmost();
}

bool LinuxSystemControl::activate(const RunningApplication &application)
{
    return m_windows.activate(application);
}

std::optional<DesktopEntryApplication> LinuxSystemControl::applicationEntry(const QString &file)
{
    if (!QFileInfo(file).isFile() || !giolibrary::loaded())
        return std::nullopt;
    // Only a file the desktop itself reads as an application entry.
    GDesktopAppInfo *info = giolibrary::functions().g_desktop_app_info_new_from_filename(
        QFile::encodeName(file).constData());
    if (!info)
        return std::nullopt;
    GAppInfo *app = G_APP_INFO(info);
    QString icon;
    if (GIcon *gicon = giolibrary::functions().g_app_info_get_icon(app)) {
        gchar *text = giolibrary::functions().g_icon_to_string(gicon);
        icon = gstring(text);
        g_free(text);
    }
    DesktopEntryApplication entry{gstring(giolibrary::functions().g_app_info_get_name(app)), file, icon,
                                  QFileInfo(file).fileName()};
    gobjectlibrary::functions().g_object_unref(info);
    if (entry.name.isEmpty())
        return std::nullopt;
    return entry;
}

bool LinuxSystemControl::launch(const QString &entryFile)
{
    if (!entryFile.endsWith(QStringLiteral(".desktop")) || !QFileInfo(entryFile).isFile() || !giolibrary::loaded())
        return false;
    GDesktopAppInfo *info = giolibrary::functions().g_desktop_app_info_new_from_filename(
        QFile::encodeName(entryFile).constData());
    if (!info)
        return false;
    GError *error = nullptr;
    const bool ok = giolibrary::functions().g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
    if (error)
        g_error_free(error);
    gobjectlibrary::functions().g_object_unref(info);
    return ok;
}

std::optional<int> LinuxSystemControl::volume()
{
    QMutexLocker lock(&m_pulseMutex);
    PulseRequest pulse;
    if (!pulse.ready())
        return std::nullopt;
    const std::optional<pa_cvolume> v = pulse.sinkVolume();
    if (!v)
        return std::nullopt;
    return int((quint64(controlPulse().pa_cvolume_max(&*v)) * 100 + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM);
}

bool LinuxSystemControl::setVolume(int percent)
{
    QMutexLocker lock(&m_pulseMutex);
    PulseRequest pulse;
    if (!pulse.ready())
        return false;
    std::optional<pa_cvolume> v = pulse.sinkVolume();
    if (!v)
        return false;
    controlPulse().pa_cvolume_scale(&*v, pa_volume_t(quint64(PA_VOLUME_NORM) * quint64(std::max(percent, 0)) / 100));
    return pulse.setSinkVolume(*v);
}

bool LinuxSystemControl::setMuted(bool muted)
{
    QMutexLocker lock(&m_pulseMutex);
    PulseRequest pulse;
    return pulse.ready() && pulse.setSinkMute(muted);
}

bool LinuxSystemControl::media(Media command)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    if (!names.isValid())
        return false;
    const char *method = command == Media::PlayPause ? "PlayPause" : command == Media::Next ? "Next" : "Previous";
    bool sent = false;
    for (const QString &name : names.value()) {
        if (!name.startsWith(QStringLiteral("org.mpris.MediaPlayer2.")))
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(name, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                           QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                           QString::fromLatin1(method));
        const QDBusMessage reply = bus.call(call, QDBus::Block, kDBusTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            sent = true;
            break; // the first player that answers
        }
    }
    return sent;
}

bool LinuxSystemControl::lockScreen()
{
    // The session's own lock through logind: the session this process runs
    // in (by its id, else found by the process).
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        const QString login1 = QStringLiteral("org.freedesktop.login1");
        const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
        const QByteArray session = qgetenv("XDG_SESSION_ID");
        QDBusMessage call;
        if (!session.isEmpty()) {
            call = QDBusMessage::createMethodCall(login1, QStringLiteral("/org/freedesktop/login1"), manager,
                                                  QStringLiteral("LockSession"));
            call << QString::fromUtf8(session);
        } else {
            QDBusMessage find = QDBusMessage::createMethodCall(login1, QStringLiteral("/org/freedesktop/login1"),
                                                               manager, QStringLiteral("GetSessionByPID"));
            find << quint32(QCoreApplication::applicationPid());
            const QDBusMessage found = system.call(find, QDBus::Block, kDBusTimeoutMs);
            if (found.type() == QDBusMessage::ReplyMessage && !found.arguments().isEmpty()) {
                const QString path = qvariant_cast<QDBusObjectPath>(found.arguments().first()).path();
                if (!path.isEmpty())
                    call = QDBusMessage::createMethodCall(
                        login1, path, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
            }
        }
        if (call.type() == QDBusMessage::MethodCallMessage
            && system.call(call, QDBus::Block, kDBusTimeoutMs).type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // The screen saver's interface on the session bus.
    QDBusConnection sessionBus = QDBusConnection::sessionBus();
    if (sessionBus.isConnected()) {
        const QList<std::pair<QString, QString>> savers{
            {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver")},
            {QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver")}};
        for (const auto &[service, path] : savers) {
            const QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Lock"));
            if (sessionBus.call(call, QDBus::Block, kDBusTimeoutMs).type() == QDBusMessage::ReplyMessage)
                return true;
        }
    }
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-screensaver"));
    if (tool.isEmpty())
        return false;
    QProcess process;
    process.start(tool, {QStringLiteral("lock")});
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool LinuxSystemControl::toggleDarkMode()
{
    if (!giolibrary::loaded())
        return false;
    GSettingsSchemaSource *source = giolibrary::functions().g_settings_schema_source_get_default();
    if (!source)
        return false;
    GSettingsSchema *schema = giolibrary::functions().g_settings_schema_source_lookup(
        source, "org.gnome.desktop.interface", TRUE);
    if (!schema)
        return false;
    const bool hasKey = giolibrary::functions().g_settings_schema_has_key(schema, "color-scheme");
    giolibrary::functions().g_settings_schema_unref(schema);
    if (!hasKey)
        return false;
    GSettings *settings = giolibrary::functions().g_settings_new("org.gnome.desktop.interface");
    gchar *current = giolibrary::functions().g_settings_get_string(settings, "color-scheme");
    const bool dark = current && QByteArray(current) == "prefer-dark";
    g_free(current);
    const bool ok = giolibrary::functions().g_settings_set_string(settings, "color-scheme",
                                                                  dark ? "default" : "prefer-dark");
    giolibrary::functions().g_settings_sync();
    gobjectlibrary::functions().g_object_unref(settings);
    return ok;
}

bool LinuxSystemControl::minimizeActiveWindow()
{
    return m_windows.iconifyActiveWindow();
}

bool LinuxSystemControl::pressKeys(const QStringList &combination, qint64 pid)
{
    const std::optional<RunningApplication> front = m_windows.frontmost();
    if (!front || front->pid != pid)
        return false;
    return m_keys.pressCombination(combination);
}

bool LinuxSystemControl::saveScreenshot(const QString &file)
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    xcb_screen_t *screen = it.data;
    bool saved = false;
    if (screen) {
        xcb_get_image_reply_t *image = xcb_get_image_reply(c,
                                                           xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0,
                                                                         0, screen->width_in_pixels,
                                                                         screen->height_in_pixels, ~0u),
                                                           nullptr);
        if (image && (image->depth == 24 || image->depth == 32)) {
            const int w = screen->width_in_pixels, h = screen->height_in_pixels;
            const int length = xcb_get_image_data_length(image);
            if (length >= w * h * 4) {
                const QImage frame(xcb_get_image_data(image), w, h, length / h, QImage::Format_RGB32);
                saved = frame.save(file, "PNG");
            }
        }
        std::free(image);
    }
    xcb_disconnect(c);
    return saved;
}

QString LinuxSystemControl::picturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}
