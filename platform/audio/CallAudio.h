#pragma once
// The sound server as the call recorder sees it: which processes play or
// record, the default input device, and inputs that deliver mono 32-bit float
// blocks on the caller's data thread: the microphone, and a tap of what some
// processes play (every stream summed into one channel).
//
// Implementations: PulseCallAudio (libpulse, also PipeWire through its pulse
// server), MemoryCallAudio (tests drive processes, devices and blocks).

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CallAudio {
public:
    // One process that plays or records through the sound server. `streams`
    // are its playing streams' ids (what a tap names).
    struct Process {
        qint64 pid = -1;
        // The desktop id when the stream says it, else the program's name.
        QString identity;
        bool runningInput = false;
        bool runningOutput = false;
        QList<quint32> streams;
        friend bool operator==(const Process &, const Process &) = default;
    };

    struct Device {
        QString id;
        double rate = 0;
        friend bool operator==(const Device &, const Device &) = default;
    };

    // One mono block; called on the data thread given at opening.
    using Samples = std::function<void(const float *samples, int count)>;
    // Runs a block on the caller's data thread.
    using DataThread = std::function<void(std::function<void()>)>;

    // An open input; closing it (destroying) stops every delivery before it returns.
    class Input {
    public:
        virtual ~Input() = default;
        virtual double rate() const = 0;
        virtual int channels() const = 0;
        // The device read (the microphone's), empty for a tap.
        virtual QString device() const = 0;
    };

    // What an opening gives: the input, or the sound server's status (non-zero).
    struct Opened {
        std::unique_ptr<Input> input;
        int status = 0;
    };

    virtual ~CallAudio() = default;

    // May wait for the sound server: call it off the GUI thread.
    virtual QList<Process> processes() = 0;
    // What processes() would answer, when that is known without asking the
    // server (nothing changed since the last answer, or no server a moment
    // ago); none when only processes() can tell. Never waits.
    virtual std::optional<QList<Process>> knownProcesses() { return std::nullopt; }
    // How long knownProcesses()' answer holds with no announcement: none while
    // every change is announced to the change listener, else the milliseconds
    // until processes() must be asked again (0: now). Never waits.
    virtual std::optional<qint64> answerHoldsForMs() { return qint64(0); }
    // Called on any thread when the server announces a change (or the
    // connection that follows it ends).
    virtual void setChangeListener(std::function<void()> listener) { (void)listener; }
    virtual std::optional<Device> defaultInput() = 0;
    // The device's rate now; 0 when it cannot be read.
    virtual double nominalRate(const QString &device) = 0;
    virtual Opened openMicrophone(const Device &device, DataThread data, Samples samples) = 0;
    // A tap of the given streams; with none, of every stream not of one of
    // `excludedPids`. `onDefaultOutput` asks for the other way of reading
    // the sound (a rebuild after a silent tap flips it).
    virtual Opened openTap(const QList<quint32> &streams, const QList<qint64> &excludedPids, bool onDefaultOutput,
                           DataThread data, Samples samples) = 0;
    // The rate a tap delivers now (0 when unknown).
    virtual double tapRate(const Input &tap) { return tap.rate(); }
};
