#include "platform/audio/linux/PulseCallAudio.h"

#include "platform/PlatformLogging.h"
#include "platform/linux/PulseLibrary.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kTapRate = 48000;
constexpr int kTapBlock = 960; // 20 ms at the tap's rate
constexpr int kConnectTimeoutUs = 2000000;
constexpr qint64 kFirstPauseMs = 30000;
constexpr qint64 kLongestPauseMs = 120000;

// The sound server's library, loaded when the call recorder first asks the
// server (a meeting detector's check, a recording).
const pulselibrary::Functions &callPulse()
{
    return pulselibrary::functions();
}

// The clock the sound server's own real-time clock reads (CLOCK_MONOTONIC).
qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct LoopLock {
    explicit LoopLock(pa_threaded_mainloop *m) : m(m) { callPulse().pa_threaded_mainloop_lock(m); }
    ~LoopLock() { callPulse().pa_threaded_mainloop_unlock(m); }
    pa_threaded_mainloop *m;
};

QString pulseProperty(pa_proplist *list, const char *key)
{
    const char *value = list ? callPulse().pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

struct PulseCallAudio::Loop {
    QByteArray name;
    // The main loop and its thread are made at the first call that needs
    // the sound server (the meeting detector's first look, a recording),
    // not with the object: a launch starts no thread for them.
    std::once_flag startOnce;
    std::atomic<bool> started{false};
    pa_threaded_mainloop *mainloop = nullptr;
    pa_context *context = nullptr;

    // The connection follows the server's stream events: `changed` is raised
    // by each (and when the connection is made), so the processes are read
    // again only after something changed; `followed` holds while the
    // connection is up and subscribed.
    std::atomic<bool> followed{false};
    std::atomic<bool> changed{true};
    QMutex cacheLock;
    QList<CallAudio::Process> cache;
    // A server that could not be reached is asked again only after a pause
    // (doubling from 30 s to 2 minutes): each try makes a context, which reads the
    // client configuration and maps shared memory. Monotonic ms, 0: none.
    std::atomic<qint64> retryAt{0};
    qint64 pauseMs = 0;
    int connectTries = 0;
    // Told of each announced change, on the loop's thread.
    QMutex listenerLock;
    std::function<void()> listener;

    void announce()
    {
        QMutexLocker lock(&listenerLock);
        if (listener)
            listener();
    }

    ~Loop()
    {
        if (mainloop)
            callPulse().pa_threaded_mainloop_stop(mainloop);
        if (context) {
            callPulse().pa_context_disconnect(context);
            callPulse().pa_context_unref(context);
        }
        if (mainloop)
            callPulse().pa_threaded_mainloop_free(mainloop);
    }

    // Connects when not yet connected; call with the loop locked.
    bool ready()
    {
        if (context && callPulse().pa_context_get_state(context) == PA_CONTEXT_READY)
            return true;
        if (context) {
            callPulse().pa_context_disconnect(context);
            callPulse().pa_context_unref(context);
            context = nullptr;
        }
        followed = false;
        ++connectTries;
        context = callPulse().pa_context_new(callPulse().pa_threaded_mainloop_get_api(mainloop), name.constData());
        if (!context)
            return failed();
        callPulse().pa_context_set_state_callback(
            context,
            [](pa_context *c, void *self) {
                auto *loop = static_cast<Loop *>(self);
                if (callPulse().pa_context_get_state(c) != PA_CONTEXT_READY && loop->followed.exchange(false))
                    loop->announce(); // no longer followed: the answer must be asked again
                callPulse().pa_threaded_mainloop_signal(loop->mainloop, 0);
            },
            this);
        if (callPulse().pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return failed();
        const pa_usec_t deadline = callPulse().pa_rtclock_now() + kConnectTimeoutUs;
        while (true) {
            const pa_context_state_t state = callPulse().pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                retryAt = 0;
                pauseMs = 0;
                follow();
                return true;
            }
            if (!PA_CONTEXT_IS_GOOD(state) || callPulse().pa_rtclock_now() > deadline)
                return failed();
            // Woken by the state callback; a short timed wake keeps the deadline.
            callPulse().pa_threaded_mainloop_unlock(mainloop);
            usleep(5000);
            callPulse().pa_threaded_mainloop_lock(mainloop);
        }
    }

    // Remembers a failed connection: the polled reads wait before the next try.
    bool failed()
    {
        pauseMs = std::clamp<qint64>(pauseMs * 2, kFirstPauseMs, kLongestPauseMs);
        retryAt = monotonicMs() + pauseMs;
        return false;
    }

    // Subscribes to the streams' and sources' events; loop locked.
    void follow()
    {
        changed = true;
        callPulse().pa_context_set_subscribe_callback(
            context,
            [](pa_context *, pa_subscription_event_type_t, uint32_t, void *self) {
                auto *loop = static_cast<Loop *>(self);
                loop->changed = true;
                loop->announce();
            },
            this);
        bool ok = false;
        struct Done {
            Loop *loop;
            bool *ok;
        } done{this, &ok};
        wait(callPulse().pa_context_subscribe(
            context,
            pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT
                                   | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK
                                   | PA_SUBSCRIPTION_MASK_SERVER),
            [](pa_context *, int success, void *p) {
                auto *d = static_cast<Done *>(p);
                *d->ok = success != 0;
                callPulse().pa_threaded_mainloop_signal(d->loop->mainloop, 0);
            },
            &done));
        followed = ok && callPulse().pa_context_get_state(context) == PA_CONTEXT_READY;
    }

    // Waits for an operation; call with the loop locked.
    void wait(pa_operation *op)
    {
        if (!op)
            return;
        while (callPulse().pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            callPulse().pa_threaded_mainloop_wait(mainloop);
        callPulse().pa_operation_unref(op);
    }
};

namespace {

// One record stream into a block queue.
struct PulseRecord {
    pa_stream *stream = nullptr;
    std::vector<float> held;
};

// A microphone or a tap: its record streams, summed when there are several.
class PulseInput : public CallAudio::Input {
public:
    PulseInput(std::shared_ptr<PulseCallAudio::Loop> loop, double rate, QString device, CallAudio::DataThread data,
               CallAudio::Samples samples)
        : m_loop(std::move(loop)), m_rate(rate), m_device(std::move(device)), m_data(std::move(data)),
          m_samples(std::move(samples))
    {}
    ~PulseInput() override
    {
        LoopLock lock(m_loop->mainloop);
        for (auto &r : m_records) {
            callPulse().pa_stream_set_read_callback(r->stream, nullptr, nullptr);
            callPulse().pa_stream_disconnect(r->stream);
            callPulse().pa_stream_unref(r->stream);
        }
    }
    double rate() const override { return m_rate; }
    int channels() const override { return 1; }
    QString device() const override { return m_device; }

    // Adds a record stream of `source` (for one sink input when `monitorOf` is set); loop locked.
    int add(const QByteArray &source, std::optional<quint32> monitorOf)
    {
        pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(m_rate), 1};
        auto record = std::make_unique<PulseRecord>();
        record->stream = callPulse().pa_stream_new(m_loop->context, "Vantorix call recording", &spec, nullptr);
        if (!record->stream)
            return callPulse().pa_context_errno(m_loop->context);
        if (monitorOf)
            callPulse().pa_stream_set_monitor_stream(record->stream, *monitorOf);
        callPulse().pa_stream_set_read_callback(
            record->stream, [](pa_stream *s, size_t, void *self) { static_cast<PulseInput *>(self)->readable(s); },
            this);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(m_rate / 50 * sizeof(float));
        const int flags = PA_STREAM_ADJUST_LATENCY | (monitorOf ? PA_STREAM_DONT_MOVE : 0);
        if (callPulse().pa_stream_connect_record(record->stream, source.isEmpty() ? nullptr : source.constData(), &attr,
                                                 pa_stream_flags_t(flags))
            < 0) {
            const int status = callPulse().pa_context_errno(m_loop->context);
            callPulse().pa_stream_unref(record->stream);
            return status ? status : -1;
        }
        m_records.push_back(std::move(record));
        return 0;
    }

private:
    void readable(pa_stream *s)
    {
        PulseRecord *record = nullptr;
        for (auto &r : m_records)
            if (r->stream == s)
                record = r.get();
        const void *data = nullptr;
        size_t bytes = 0;
        while (callPulse().pa_stream_readable_size(s) > 0 && callPulse().pa_stream_peek(s, &data, &bytes) == 0
               && bytes > 0) {
            if (record) {
                const auto *f = static_cast<const float *>(data);
                const size_t n = bytes / sizeof(float);
                if (data)
                    record->held.insert(record->held.end(), f, f + n);
                else
                    record->held.insert(record->held.end(), n, 0.0f); // a hole
            }
            callPulse().pa_stream_drop(s);
        }
        deliver();
    }

    // Hands out sums of kTapBlock frames while some stream holds that many
    // (a single stream: everything it holds).
    void deliver()
    {
        if (m_records.size() == 1) {
            auto &held = m_records.front()->held;
            if (held.empty())
                return;
            hand(std::move(held));
            held.clear();
            return;
        }
        while (true) {
            size_t most = 0;
            for (auto &r : m_records)
                most = std::max(most, r->held.size());
            if (most < size_t(kTapBlock))
                return;
            std::vector<float> sum(size_t(kTapBlock), 0.0f);
            for (auto &r : m_records) {
                const size_t n = std::min(r->held.size(), size_t(kTapBlock));
                for (size_t i = 0; i < n; ++i)
                    sum[i] += r->held[i];
                r->held.erase(r->held.begin(), r->held.begin() + qsizetype(n));
            }
            hand(std::move(sum));
        }
    }

    void hand(std::vector<float> block)
    {
        CallAudio::Samples samples = m_samples;
        m_data([samples, block = std::move(block)] { samples(block.data(), int(block.size())); });
    }

    std::shared_ptr<PulseCallAudio::Loop> m_loop;
    double m_rate;
    QString m_device;
    CallAudio::DataThread m_data;
    CallAudio::Samples m_samples;
    std::vector<std::unique_ptr<PulseRecord>> m_records;
};

struct SinkInputInfo {
    quint32 index = 0;
    quint32 sink = 0;
    qint64 pid = -1;
    QString identity;
    bool corked = true;
};

struct SourceOutputInfo {
    quint32 source = 0;
    qint64 pid = -1;
    QString identity;
    bool corked = true;
};

struct ServerLists {
    QList<SinkInputInfo> sinkInputs;
    QList<SourceOutputInfo> sourceOutputs;
    QHash<quint32, QByteArray> sinkMonitors; // sink index -> its monitor source's name
    QHash<quint32, bool> sourceIsMonitor;
    QByteArray defaultSource;
    QByteArray defaultSinkMonitor;
    double defaultSourceRate = 0;
};

QString identityOf(pa_proplist *props)
{
    QString id = pulseProperty(props, PA_PROP_APPLICATION_ID);
    if (id.isEmpty())
        id = pulseProperty(props, PA_PROP_APPLICATION_PROCESS_BINARY);
    return id;
}

qint64 pidOf(pa_proplist *props)
{
    bool ok = false;
    const qint64 pid = pulseProperty(props, PA_PROP_APPLICATION_PROCESS_ID).toLongLong(&ok);
    return ok ? pid : -1;
}

struct ListsRequest {
    PulseCallAudio::Loop *loop;
    ServerLists lists;
    QByteArray defaultSink;
};

// Reads what the sound server has now; loop locked.
ServerLists readLists(PulseCallAudio::Loop &loop)
{
    ListsRequest req{&loop, {}, {}};
    pa_context *c = loop.context;
    loop.wait(callPulse().pa_context_get_server_info(
        c,
        [](pa_context *, const pa_server_info *info, void *p) {
            auto *r = static_cast<ListsRequest *>(p);
            if (info) {
                r->lists.defaultSource = info->default_source_name ? info->default_source_name : "";
                r->defaultSink = info->default_sink_name ? info->default_sink_name : "";
            }
            callPulse().pa_threaded_mainloop_signal(r->loop->mainloop, 0);
        },
        &req));
    loop.wait(callPulse().pa_context_get_sink_info_list(
        c,
        [](pa_context *, const pa_sink_info *info, int eol, void *p) {
            auto *r = static_cast<ListsRequest *>(p);
            if (eol || !info) {
                callPulse().pa_threaded_mainloop_signal(r->loop->mainloop, 0);
                return;
            }
            const QByteArray monitor = info->monitor_source_name ? info->monitor_source_name : "";
            r->lists.sinkMonitors.insert(info->index, monitor);
            if (r->defaultSink == info->name)
                r->lists.defaultSinkMonitor = monitor;
        },
        &req));
    loop.wait(callPulse().pa_context_get_source_info_list(
        c,
        [](pa_context *, const pa_source_info *info, int eol, void *p) {
            auto *r = static_cast<ListsRequest *>(p);
            if (eol || !info) {
                callPulse().pa_threaded_mainloop_signal(r->loop->mainloop, 0);
                return;
            }
            r->lists.sourceIsMonitor.insert(info->index, info->monitor_of_sink != PA_INVALID_INDEX);
            if (r->lists.defaultSource == info->name)
                r->lists.defaultSourceRate = info->sample_spec.rate;
        },
        &req));
    loop.wait(callPulse().pa_context_get_sink_input_info_list(
        c,
        [](pa_context *, const pa_sink_input_info *info, int eol, void *p) {
            auto *r = static_cast<ListsRequest *>(p);
            if (eol || !info) {
                callPulse().pa_threaded_mainloop_signal(r->loop->mainloop, 0);
                return;
            }
            r->lists.sinkInputs.append(
                {info->index, info->sink, pidOf(info->proplist), identityOf(info->proplist), info->corked != 0});
        },
        &req));
    loop.wait(callPulse().pa_context_get_source_output_info_list(
        c,
        [](pa_context *, const pa_source_output_info *info, int eol, void *p) {
            auto *r = static_cast<ListsRequest *>(p);
            if (eol || !info) {
                callPulse().pa_threaded_mainloop_signal(r->loop->mainloop, 0);
                return;
            }
            r->lists.sourceOutputs.append(
                {info->source, pidOf(info->proplist), identityOf(info->proplist), info->corked != 0});
        },
        &req));
    return req.lists;
}

} // namespace

PulseCallAudio::PulseCallAudio(const QString &name) : m_loop(std::make_shared<Loop>())
{
    m_loop->name = name.toUtf8();
}

bool PulseCallAudio::startLoop()
{
    Loop &loop = *m_loop;
    std::call_once(loop.startOnce, [&loop] {
        if (!callPulse().loaded) {
            // Said once for the run; every answer is then "no sound server".
            qCWarning(lcPlatform).noquote() << "[PulseCallAudio] Calls are not recorded:" << callPulse().error;
            loop.started = true;
            return;
        }
        loop.mainloop = callPulse().pa_threaded_mainloop_new();
        if (loop.mainloop) {
            callPulse().pa_threaded_mainloop_set_name(loop.mainloop, "call audio");
            if (callPulse().pa_threaded_mainloop_start(loop.mainloop) < 0) {
                callPulse().pa_threaded_mainloop_free(loop.mainloop);
                loop.mainloop = nullptr;
            }
        }
        loop.started = true;
    });
    return loop.mainloop != nullptr;
}

PulseCallAudio::~PulseCallAudio() = default;

bool PulseCallAudio::connected()
{
    if (!startLoop())
        return false;
    LoopLock lock(m_loop->mainloop);
    return m_loop->ready();
}

QList<CallAudio::Process> PulseCallAudio::processes()
{
    if (!startLoop())
        return {};
    const qint64 retryAt = m_loop->retryAt;
    if (retryAt != 0 && monotonicMs() < retryAt)
        return {}; // no server a moment ago: no process plays or records through it
    LoopLock lock(m_loop->mainloop);
    if (!m_loop->ready())
        return {};
    // Nothing changed since the last reading: its answer still holds. The
    // flag is lowered before the reading, so an event during it is not lost.
    if (m_loop->followed && !m_loop->changed.exchange(false)) {
        QMutexLocker cache(&m_loop->cacheLock);
        return m_loop->cache;
    }
    const ServerLists lists = readLists(*m_loop);
    QList<Process> out;
    auto entry = [&out](qint64 pid, const QString &identity) -> Process & {
        for (auto &p : out)
            if (p.pid == pid && (pid >= 0 || p.identity == identity))
                return p;
        out.append(Process{pid, identity, false, false, {}});
        return out.last();
    };
    for (const auto &s : lists.sinkInputs) {
        Process &p = entry(s.pid, s.identity);
        p.streams.append(s.index);
        p.runningOutput = p.runningOutput || !s.corked;
    }
    for (const auto &s : lists.sourceOutputs) {
        if (lists.sourceIsMonitor.value(s.source, false))
            continue; // reads what is played, not a microphone
        Process &p = entry(s.pid, s.identity);
        p.runningInput = p.runningInput || !s.corked;
    }
    QMutexLocker cache(&m_loop->cacheLock);
    m_loop->cache = out;
    return out;
}

std::optional<QList<CallAudio::Process>> PulseCallAudio::knownProcesses()
{
    if (!m_loop->started)
        return std::nullopt; // not asked yet: processes() starts the loop
    if (!m_loop->mainloop)
        return QList<Process>{};
    const qint64 retryAt = m_loop->retryAt;
    if (retryAt != 0 && monotonicMs() < retryAt)
        return QList<Process>{};
    if (!m_loop->followed || m_loop->changed)
        return std::nullopt;
    QMutexLocker cache(&m_loop->cacheLock);
    return m_loop->cache;
}

std::optional<qint64> PulseCallAudio::answerHoldsForMs()
{
    if (!m_loop->started)
        return qint64(0); // not asked yet
    if (!m_loop->mainloop)
        return std::nullopt; // no server ever: the answer is always none
    const qint64 retryAt = m_loop->retryAt;
    if (retryAt != 0) {
        const qint64 now = monotonicMs();
        if (now < retryAt)
            return retryAt - now;
    }
    if (m_loop->followed && !m_loop->changed)
        return std::nullopt;
    return qint64(0);
}

void PulseCallAudio::setChangeListener(std::function<void()> listener)
{
    QMutexLocker lock(&m_loop->listenerLock);
    m_loop->listener = std::move(listener);
}

int PulseCallAudio::connectionTries() const
{
    if (!m_loop->started || !m_loop->mainloop)
        return 0;
    LoopLock lock(m_loop->mainloop);
    return m_loop->connectTries;
}

std::optional<CallAudio::Device> PulseCallAudio::defaultInput()
{
    if (!startLoop())
        return std::nullopt;
    LoopLock lock(m_loop->mainloop);
    if (!m_loop->ready())
        return std::nullopt;
    const ServerLists lists = readLists(*m_loop);
    if (lists.defaultSource.isEmpty())
        return std::nullopt;
    return Device{QString::fromUtf8(lists.defaultSource), lists.defaultSourceRate};
}

double PulseCallAudio::nominalRate(const QString &device)
{
    const auto input = defaultInput();
    return input && input->id == device ? input->rate : 0;
}

CallAudio::Opened PulseCallAudio::openMicrophone(const Device &device, DataThread data, Samples samples)
{
    if (!startLoop())
        return {nullptr, PA_ERR_CONNECTIONREFUSED};
    LoopLock lock(m_loop->mainloop);
    if (!m_loop->ready())
        return {nullptr, PA_ERR_CONNECTIONREFUSED};
    auto input = std::make_unique<PulseInput>(m_loop, device.rate, device.id, std::move(data), std::move(samples));
    if (const int status = input->add(device.id.toUtf8(), std::nullopt))
        return {nullptr, status};
    return {std::move(input), 0};
}

CallAudio::Opened PulseCallAudio::openTap(const QList<quint32> &streams, const QList<qint64> &excludedPids,
                                          bool onDefaultOutput, DataThread data, Samples samples)
{
    if (!startLoop())
        return {nullptr, PA_ERR_CONNECTIONREFUSED};
    LoopLock lock(m_loop->mainloop);
    if (!m_loop->ready())
        return {nullptr, PA_ERR_CONNECTIONREFUSED};
    const ServerLists lists = readLists(*m_loop);
    auto input = std::make_unique<PulseInput>(m_loop, kTapRate, QString(), std::move(data), std::move(samples));
    if (onDefaultOutput) {
        if (lists.defaultSinkMonitor.isEmpty())
            return {nullptr, PA_ERR_NOENTITY};
        if (const int status = input->add(lists.defaultSinkMonitor, std::nullopt))
            return {nullptr, status};
        return {std::move(input), 0};
    }
    int added = 0;
    for (const auto &s : lists.sinkInputs) {
        const bool wanted = streams.isEmpty() ? !excludedPids.contains(s.pid) : streams.contains(s.index);
        if (!wanted || !lists.sinkMonitors.contains(s.sink))
            continue;
        if (const int status = input->add(lists.sinkMonitors.value(s.sink), s.index))
            return {nullptr, status};
        ++added;
    }
    if (added == 0)
        return {nullptr, PA_ERR_NOENTITY};
    return {std::move(input), 0};
}
