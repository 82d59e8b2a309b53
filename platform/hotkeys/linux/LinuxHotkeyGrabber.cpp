#include "platform/hotkeys/linux/LinuxHotkeyGrabber.h"

#include "platform/Clock.h"
#include "platform/SyntheticKeyLedger.h"

#include <QPointer>
#include <QSet>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>
// xkb.h names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <bitset>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

constexpr int kBadAccess = 10;
constexpr quint32 kNumLockKeysym = 0xff7f;

template<class T>
struct Freed {
    T *p;
    explicit Freed(T *ptr) : p(ptr) {}
    ~Freed() { std::free(p); }
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

enum class Origin { Physical, Synthetic, Grab };

// The event flag a modifier keysym sets (keyflags::shift …); 0 for other keys.
quint64 modifierFlagOfKeysym(quint32 keysym)
{
    switch (keysym) {
    case 0xffe1: // Shift_L
    case 0xffe2: // Shift_R
        return keyflags::shift;
    case 0xffe3: // Control_L
    case 0xffe4: // Control_R
        return keyflags::control;
    case 0xffe7: // Meta_L
    case 0xffe8: // Meta_R
    case 0xffe9: // Alt_L
    case 0xffea: // Alt_R
        return keyflags::option;
    case 0xffeb: // Super_L
    case 0xffec: // Super_R
        return keyflags::command;
    default:
        return 0;
    }
}

} // namespace

struct LinuxHotkeyGrabber::Private {
    LinuxHotkeyGrabber *q;
    Clock &clock;
    Options options;

    xcb_connection_t *conn = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t *syms = nullptr;
    quint8 xiOpcode = 0;
    bool valid = false;
    bool detectableAutoRepeat = false;
    bool functionKeyGrabbed = false;
    xcb_keycode_t functionKeycode = 0;
    // The modifier flag the stand-in's keysym sets in the layout (control for
    // Right Ctrl), 0 for a key that is no modifier.
    quint64 standInFlag = 0;
    xcb_atom_t currentDesktopAtom = XCB_ATOM_NONE;

    quint16 commandMod = XCB_MOD_MASK_4;
    quint16 optionMod = XCB_MOD_MASK_1;
    quint16 numLockMod = XCB_MOD_MASK_2;
    quint64 keyFlag[256] = {};
    // The unshifted keysym of each key that is no modifier (0: none).
    quint32 keysymOf[256] = {};

    QSet<quint16> syntheticDevices;
    QList<quint16> physicalKeyboards;

    std::bitset<256> down;
    std::bitset<256> ownDown; // keys of our own that are down
    quint64 deliveredFlags = 0;

    struct Registration {
        Ref ref;
        xcb_keycode_t keycode;
        quint16 mods;
        HotKeyID id;
    };
    QList<Registration> registrations;
    std::map<xcb_keycode_t, HotKeyID> pressedHotKeys;

    bool haveTime = false;
    quint32 lastServerTime = 0;
    qint64 extendedTime = 0;
    qint64 offsetMs = 0;

    QSocketNotifier *notifier = nullptr;
    bool drainQueued = false;

    Private(LinuxHotkeyGrabber *owner, Clock &c, Options o) : q(owner), clock(c), options(o) {}

    bool connect(const QByteArray &display);
    // Each takes the answer to its request when it was sent ahead (the
    // connection's start asks everything in one go), or asks itself.
    void refreshKeymap(std::optional<xcb_get_modifier_mapping_cookie_t> sent = std::nullopt);
    void refreshDevices(std::optional<xcb_input_xi_query_device_cookie_t> sent = std::nullopt);
    void selectEvents(xcb_intern_atom_cookie_t currentDesktop);
    void seedHeldKeysAndGrab();
    // Whether the X server has the key down now (a round trip); down when it
    // cannot be asked.
    bool keyDownOnServer(xcb_keycode_t keycode);
    std::optional<xcb_keycode_t> keycodeForKeysym(quint32 keysym) const;
    quint16 lockVariants(int i) const;
    quint16 relevantMods() const { return XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | optionMod | commandMod; }
    quint64 flagsOfMods(quint16 mods) const;
    quint16 modsOfChord(quint32 modifiers) const;
    quint64 flagsOfKeys(const quint8 keys[32]) const;
    quint64 flagsOfDownKeys() const;
    double toUptime(quint32 serverTime);
    void handle(xcb_generic_event_t *event);
    void handleKey(xcb_keycode_t keycode, bool press, quint32 time, Origin origin, quint16 state, bool repeat);
    void queueDrain();
};

bool LinuxHotkeyGrabber::Private::connect(const QByteArray &display)
{
    int screenNumber = 0;
    conn = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (!conn || xcb_connection_has_error(conn))
        return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return false;
    root = it.data->root;

    // The questions go out together and their answers are read after, in
    // the order the server takes them: a few round trips to the server
    // instead of one for each. An extension's requests may only be sent once
    // it is known to be there.
    xcb_prefetch_extension_data(conn, &xcb_input_id);
    xcb_prefetch_extension_data(conn, &xcb_xkb_id);
    const xcb_query_extension_reply_t *xi = xcb_get_extension_data(conn, &xcb_input_id);
    if (!xi || !xi->present)
        return false;
    xiOpcode = xi->major_opcode;
    const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(conn, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return false;
    const auto versionAsked = xcb_input_xi_query_version(conn, 2, 2);
    const auto useAsked = xcb_xkb_use_extension(conn, 1, 0);
    // A held key then repeats as presses only; without it every repeat
    // would look like a release of the shortcut.
    const auto flagsAsked = xcb_xkb_per_client_flags(conn, XCB_XKB_ID_USE_CORE_KBD,
                                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0);
    syms = xcb_key_symbols_alloc(conn); // asks for the keyboard mapping
    const auto modifiersAsked = xcb_get_modifier_mapping(conn);
    const auto devicesAsked = xcb_input_xi_query_device(conn, XCB_INPUT_DEVICE_ALL);
    static const char kCurrentDesktop[] = "_NET_CURRENT_DESKTOP";
    const auto desktopAsked = xcb_intern_atom(conn, 0, sizeof kCurrentDesktop - 1, kCurrentDesktop);

    Freed<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(conn, versionAsked, nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return false;
    Freed<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(conn, useAsked, nullptr));
    if (!use || !use->supported)
        return false;
    Freed<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(conn, flagsAsked, nullptr));
    detectableAutoRepeat = flags && (flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT);
    if (!syms)
        return false;
    refreshKeymap(modifiersAsked);
    refreshDevices(devicesAsked);
    selectEvents(desktopAsked);
    seedHeldKeysAndGrab();
    xcb_flush(conn);
    return true;
}

bool LinuxHotkeyGrabber::Private::keyDownOnServer(xcb_keycode_t keycode)
{
    const auto asked = xcb_query_keymap(conn);
    Freed<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(conn, asked, nullptr));
    // Replies read while waiting may have queued events behind them.
    queueDrain();
    if (!keymap)
        return true;
    return keymap->keys[keycode / 8] & (1u << (keycode % 8));
}

void LinuxHotkeyGrabber::Private::seedHeldKeysAndGrab()
{
    // Keys already down when the events were selected (the dictation key held
    // while the program starts) sent their press to nobody: they count as down
    // from here, so their release is reported like any other. The keymap is
    // asked after the selection, then the function key is grabbed.
    const auto keymapAsked = xcb_query_keymap(conn);
    const std::optional<xcb_void_cookie_t> grabAsked = functionKeycode
        ? std::optional(xcb_grab_key_checked(conn, 0, root, XCB_MOD_MASK_ANY, functionKeycode, XCB_GRAB_MODE_ASYNC,
                                             XCB_GRAB_MODE_ASYNC))
        : std::nullopt;
    if (Freed<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(conn, keymapAsked, nullptr)); keymap) {
        for (int kc = 8; kc < 256; ++kc)
            if (keymap->keys[kc / 8] & (1u << (kc % 8)))
                down.set(size_t(kc));
        deliveredFlags = flagsOfDownKeys();
    }
    if (grabAsked) {
        xcb_generic_error_t *error = xcb_request_check(conn, *grabAsked);
        functionKeyGrabbed = !error;
        std::free(error);
    }
}

quint16 LinuxHotkeyGrabber::Private::modsOfChord(quint32 modifiers) const
{
    quint16 mods = 0;
    if (modifiers & keymods::super)
        mods |= commandMod;
    if (modifiers & keymods::shift)
        mods |= XCB_MOD_MASK_SHIFT;
    if (modifiers & keymods::alt)
        mods |= optionMod;
    if (modifiers & keymods::control)
        mods |= XCB_MOD_MASK_CONTROL;
    return mods;
}

std::optional<xcb_keycode_t> LinuxHotkeyGrabber::Private::keycodeForKeysym(quint32 keysym) const
{
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(syms, keysym);
    if (!codes)
        return std::nullopt;
    std::optional<xcb_keycode_t> first;
    if (codes[0] != XCB_NO_SYMBOL)
        first = codes[0];
    std::free(codes);
    return first;
}

void LinuxHotkeyGrabber::Private::refreshKeymap(std::optional<xcb_get_modifier_mapping_cookie_t> sent)
{
    const auto fn = keycodeForKeysym(options.functionKeysym);
    functionKeycode = fn.value_or(0);
    for (int kc = 8; kc < 256; ++kc) {
        const quint32 sym = xcb_key_symbols_get_keysym(syms, xcb_keycode_t(kc), 0);
        keyFlag[kc] = modifierFlagOfKeysym(sym);
        keysymOf[kc] = keyFlag[kc] ? 0 : sym;
    }
    standInFlag = 0;
    if (functionKeycode) {
        standInFlag = keyFlag[functionKeycode];
        keyFlag[functionKeycode] = keyflags::function;
        keysymOf[functionKeycode] = 0;
    }

    // Which of Mod1 … Mod5 carry Alt, Super and Num Lock in this layout.
    Freed<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(conn, sent ? *sent : xcb_get_modifier_mapping(conn), nullptr));
    if (!map)
        return;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map.p);
    const int perModifier = map->keycodes_per_modifier;
    for (int mod = 3; mod < 8; ++mod) {
        for (int j = 0; j < perModifier; ++j) {
            const xcb_keycode_t kc = codes[mod * perModifier + j];
            if (!kc)
                continue;
            const quint32 sym = xcb_key_symbols_get_keysym(syms, kc, 0);
            const quint64 flag = modifierFlagOfKeysym(sym);
            if (flag == keyflags::option)
                optionMod = quint16(1u << mod);
            else if (flag == keyflags::command)
                commandMod = quint16(1u << mod);
            else if (sym == kNumLockKeysym)
                numLockMod = quint16(1u << mod);
        }
    }
}

void LinuxHotkeyGrabber::Private::refreshDevices(std::optional<xcb_input_xi_query_device_cookie_t> sent)
{
    syntheticDevices.clear();
    physicalKeyboards.clear();
    Freed<xcb_input_xi_query_device_reply_t> reply(xcb_input_xi_query_device_reply(
        conn, sent ? *sent : xcb_input_xi_query_device(conn, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!reply)
        return;
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply.p); it.rem; xcb_input_xi_device_info_next(&it)) {
        const xcb_input_xi_device_info_t *info = it.data;
        const QByteArray name(xcb_input_xi_device_info_name(info), xcb_input_xi_device_info_name_length(info));
        const bool synthetic = name.contains("XTEST");
        if (synthetic)
            syntheticDevices.insert(info->deviceid);
        else if (info->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD)
            physicalKeyboards << info->deviceid;
    }
}

void LinuxHotkeyGrabber::Private::selectEvents(xcb_intern_atom_cookie_t currentDesktop)
{
    struct {
        xcb_input_event_mask_t head;
        quint32 mask;
    } masks[2];
    masks[0].head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    masks[0].head.mask_len = 1;
    masks[0].mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    masks[1].head.deviceid = XCB_INPUT_DEVICE_ALL;
    masks[1].head.mask_len = 1;
    masks[1].mask = XCB_INPUT_XI_EVENT_MASK_HIERARCHY;
    xcb_input_xi_select_events(conn, root, 2, &masks[0].head);

    const quint32 rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &rootMask);
    Freed<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(conn, currentDesktop, nullptr));
    if (atom)
        currentDesktopAtom = atom->atom;
}

quint16 LinuxHotkeyGrabber::Private::lockVariants(int i) const
{
    switch (i) {
    case 0:
        return 0;
    case 1:
        return XCB_MOD_MASK_LOCK;
    case 2:
        return numLockMod;
    default:
        return quint16(XCB_MOD_MASK_LOCK | numLockMod);
    }
}

quint64 LinuxHotkeyGrabber::Private::flagsOfMods(quint16 mods) const
{
    quint64 flags = 0;
    if (mods & XCB_MOD_MASK_SHIFT)
        flags |= keyflags::shift;
    if (mods & XCB_MOD_MASK_LOCK)
        flags |= keyflags::capsLock;
    if (mods & XCB_MOD_MASK_CONTROL)
        flags |= keyflags::control;
    if (mods & optionMod)
        flags |= keyflags::option;
    if (mods & commandMod)
        flags |= keyflags::command;
    return flags;
}

quint64 LinuxHotkeyGrabber::Private::flagsOfKeys(const quint8 keys[32]) const
{
    quint64 flags = 0;
    for (int kc = 8; kc < 256; ++kc)
        if (keys[kc / 8] & (1u << (kc % 8)))
            flags |= keyFlag[kc];
    return flags;
}

quint64 LinuxHotkeyGrabber::Private::flagsOfDownKeys() const
{
    quint64 flags = 0;
    for (int kc = 8; kc < 256; ++kc)
        if (down.test(size_t(kc)))
            flags |= keyFlag[kc];
    return flags;
}

double LinuxHotkeyGrabber::Private::toUptime(quint32 serverTime)
{
    // Server times are 32-bit milliseconds; extend them across wrap-around and
    // keep the smallest offset seen to the clock (the least delivery delay).
    const qint64 now = clock.monotonicMs();
    if (!haveTime) {
        haveTime = true;
        extendedTime = serverTime;
        offsetMs = now - extendedTime;
    } else {
        extendedTime += qint32(serverTime - lastServerTime);
        offsetMs = std::min(offsetMs, now - extendedTime);
    }
    lastServerTime = serverTime;
    return double(extendedTime + offsetMs) / 1000.0;
}

void LinuxHotkeyGrabber::Private::queueDrain()
{
    // Replies read while waiting may have queued events behind them, which
    // the socket notifier will not announce again.
    if (drainQueued)
        return;
    drainQueued = true;
    QPointer<LinuxHotkeyGrabber> self(q);
    QMetaObject::invokeMethod(
        q,
        [self] {
            if (self) {
                self->d->drainQueued = false;
                self->processPendingEvents();
            }
        },
        Qt::QueuedConnection);
}

void LinuxHotkeyGrabber::Private::handle(xcb_generic_event_t *event)
{
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        handleKey(key->detail, (event->response_type & ~0x80) == XCB_KEY_PRESS, key->time, Origin::Grab, key->state,
                  false);
        return;
    }
    case XCB_GE_GENERIC: {
        const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        if (ge->extension != xiOpcode)
            return;
        if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS || ge->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
            const auto *raw = reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event);
            const Origin origin = syntheticDevices.contains(raw->sourceid) ? Origin::Synthetic : Origin::Physical;
            handleKey(xcb_keycode_t(raw->detail), ge->event_type == XCB_INPUT_RAW_KEY_PRESS, raw->time, origin, 0,
                      raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT);
        } else if (ge->event_type == XCB_INPUT_HIERARCHY) {
            refreshDevices();
        }
        return;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->window == root && property->atom == currentDesktopAtom && currentDesktopAtom != XCB_ATOM_NONE)
            Q_EMIT q->activeSpaceChanged();
        return;
    }
    case XCB_MAPPING_NOTIFY:
        xcb_refresh_keyboard_mapping(syms, reinterpret_cast<xcb_mapping_notify_event_t *>(event));
        refreshKeymap();
        return;
    default:
        return;
    }
}

void LinuxHotkeyGrabber::Private::handleKey(xcb_keycode_t keycode, bool press, quint32 time, Origin origin,
                                            quint16 state, bool repeat)
{
    // Our own posted keys: a physical keyboard's events are never ours.
    if (origin != Origin::Physical) {
        if (ownDown.test(keycode)) {
            // Our own key's release, with the note of it posted: left in the
            // ledger, the note would take another client's release of the
            // same key for ours.
            if (!press) {
                ownDown.reset(keycode);
                synthetickeys::takePosted(keycode, false);
            }
            return;
        }
        if (synthetickeys::takePosted(keycode, press)) {
            if (press)
                ownDown.set(keycode);
            // A release taken for ours while the key is down as another's:
            // the ledger cannot tell whose it was, so the server says
            // whether the key is still down.
            if (press || !down.test(keycode) || keyDownOnServer(keycode))
                return;
        }
    }
    const double timestamp = toUptime(time);

    // Hot keys: a grab's own press starts one; the key's release ends it
    // however it arrives.
    if (press && origin == Origin::Grab && !pressedHotKeys.count(keycode)) {
        const quint16 mods = state & relevantMods();
        for (const Registration &r : std::as_const(registrations)) {
            if (r.keycode == keycode && r.mods == mods) {
                pressedHotKeys[keycode] = r.id;
                q->dispatchHotKey({r.id, HotKeyEventKind::Pressed, timestamp});
                break;
            }
        }
    } else if (!press) {
        const auto it = pressedHotKeys.find(keycode);
        if (it != pressedHotKeys.end()) {
            const HotKeyID id = it->second;
            pressedHotKeys.erase(it);
            q->dispatchHotKey({id, HotKeyEventKind::Released, timestamp});
        }
    }

    // The monitors see a key once while it is down (raw and grab events of
    // one press, auto-repeat).
    if (press) {
        if (down.test(keycode) || repeat) {
            if (!keyFlag[keycode] && keysymOf[keycode])
                q->deliverKeyDown({keysymOf[keycode], deliveredFlags, true, timestamp});
            return;
        }
        down.set(keycode);
    } else {
        if (!down.test(keycode))
            return;
        down.reset(keycode);
    }

    if (keyFlag[keycode]) {
        const quint64 flags = flagsOfDownKeys();
        if (flags != deliveredFlags) {
            deliveredFlags = flags;
            q->deliverFlagsChanged({flags, timestamp});
        }
    } else if (press && keysymOf[keycode]) {
        q->deliverKeyDown({keysymOf[keycode], deliveredFlags, false, timestamp});
    }
}

LinuxHotkeyGrabber::LinuxHotkeyGrabber(Clock &clock, Options options, const QByteArray &display, QObject *parent)
    : HotkeyGrabber(parent), d(std::make_unique<Private>(this, clock, options))
{
    d->valid = d->connect(display);
    if (!d->valid)
        return;
    d->notifier = new QSocketNotifier(xcb_get_file_descriptor(d->conn), QSocketNotifier::Read, this);
    QObject::connect(d->notifier, &QSocketNotifier::activated, this, [this] { processPendingEvents(); });
    d->queueDrain();
}

LinuxHotkeyGrabber::~LinuxHotkeyGrabber()
{
    delete d->notifier; // before its socket closes
    d->notifier = nullptr;
    if (d->syms)
        xcb_key_symbols_free(d->syms);
    if (d->conn)
        xcb_disconnect(d->conn); // the server drops our grabs with the connection
}

bool LinuxHotkeyGrabber::isValid() const
{
    return d->valid;
}
bool LinuxHotkeyGrabber::detectableAutoRepeat() const
{
    return d->detectableAutoRepeat;
}
bool LinuxHotkeyGrabber::functionKeyGrabbed() const
{
    return d->functionKeyGrabbed;
}
quint32 LinuxHotkeyGrabber::functionKeycode() const
{
    return d->functionKeycode;
}

int LinuxHotkeyGrabber::registerHotKey(quint32 keysym, quint32 modifiers, HotKeyID id, Ref *ref)
{
    if (!d->valid)
        return kNotAvailable;
    const auto keycode = keysym ? d->keycodeForKeysym(keysym) : std::nullopt;
    if (!keycode)
        return kHotKeyInvalid;
    const quint16 mods = d->modsOfChord(modifiers);
    for (const auto &r : std::as_const(d->registrations))
        if (r.keycode == *keycode && r.mods == mods)
            return kHotKeyExists;

    // Checked requests: a combination another client holds answers
    // BadAccess here instead of reaching an error handler.
    xcb_void_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_grab_key_checked(d->conn, 0, d->root, quint16(mods | d->lockVariants(i)), *keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    int status = 0;
    for (int i = 0; i < 4; ++i) {
        if (xcb_generic_error_t *error = xcb_request_check(d->conn, cookies[i])) {
            if (status == 0)
                status = error->error_code == kBadAccess ? kHotKeyExists : kHotKeyInvalid;
            std::free(error);
        }
    }
    if (status != 0) {
        for (int i = 0; i < 4; ++i)
            xcb_ungrab_key(d->conn, *keycode, d->root, quint16(mods | d->lockVariants(i)));
        xcb_flush(d->conn);
        d->queueDrain();
        return status;
    }
    const Ref r = nextRef();
    d->registrations << Private::Registration{r, *keycode, mods, id};
    if (ref)
        *ref = r;
    d->queueDrain();
    return 0;
}

void LinuxHotkeyGrabber::unregisterHotKey(Ref ref)
{
    for (qsizetype i = 0; i < d->registrations.size(); ++i) {
        const auto r = d->registrations.at(i);
        if (r.ref != ref)
            continue;
        d->registrations.removeAt(i);
        bool shared = false;
        for (const auto &other : std::as_const(d->registrations))
            shared = shared || (other.keycode == r.keycode && other.mods == r.mods);
        if (!shared) {
            for (int v = 0; v < 4; ++v)
                xcb_ungrab_key(d->conn, r.keycode, d->root, quint16(r.mods | d->lockVariants(v)));
            xcb_flush(d->conn);
        }
        return;
    }
}

quint64 LinuxHotkeyGrabber::combinedStateFlags()
{
    if (!d->valid)
        return 0;
    const auto stateCookie = xcb_xkb_get_state(d->conn, XCB_XKB_ID_USE_CORE_KBD);
    const auto keymapCookie = xcb_query_keymap(d->conn);
    quint64 flags = 0;
    if (Freed<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(d->conn, stateCookie, nullptr)); state)
        flags |= d->flagsOfMods(state->mods);
    if (Freed<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(d->conn, keymapCookie, nullptr)); keymap) {
        const xcb_keycode_t fn = d->functionKeycode;
        if (fn && (keymap->keys[fn / 8] & (1u << (fn % 8)))) {
            flags |= keyflags::function;
            // The stand-in is a modifier key of the layout (Right Ctrl):
            // its modifier counts only while another key holds it too.
            if (d->standInFlag && !(d->flagsOfKeys(keymap->keys) & d->standInFlag))
                flags &= ~d->standInFlag;
        }
    }
    d->queueDrain();
    return flags;
}

quint64 LinuxHotkeyGrabber::hardwareStateFlags()
{
    if (!d->valid)
        return 0;
    QList<xcb_input_query_device_state_cookie_t> cookies;
    for (quint16 device : std::as_const(d->physicalKeyboards))
        cookies << xcb_input_query_device_state(d->conn, quint8(device));
    quint8 keys[32] = {};
    for (const auto &cookie : std::as_const(cookies)) {
        Freed<xcb_input_query_device_state_reply_t> reply(xcb_input_query_device_state_reply(d->conn, cookie, nullptr));
        if (!reply)
            continue;
        for (auto it = xcb_input_query_device_state_classes_iterator(reply.p); it.rem;
             xcb_input_input_state_next(&it)) {
            if (it.data->class_id != XCB_INPUT_INPUT_CLASS_KEY)
                continue;
            const auto *keyState = reinterpret_cast<const xcb_input_key_state_t *>(it.data);
            for (int i = 0; i < 32; ++i)
                keys[i] |= keyState->keys[i];
        }
    }
    d->queueDrain();
    return d->flagsOfKeys(keys);
}

double LinuxHotkeyGrabber::uptime() const
{
    return double(d->clock.monotonicMs()) / 1000.0;
}

quint32 LinuxHotkeyGrabber::unshiftedKeysym(quint32 keycode) const
{
    if (!d->valid || !d->syms || keycode > 255)
        return 0;
    return xcb_key_symbols_get_keysym(d->syms, xcb_keycode_t(keycode), 0);
}

std::optional<HotKeyID> LinuxHotkeyGrabber::registeredHotKey(quint32 keysym, quint32 modifiers) const
{
    if (!d->valid)
        return std::nullopt;
    const auto keycode = d->keycodeForKeysym(keysym);
    const quint16 mods = d->modsOfChord(modifiers);
    for (const auto &r : std::as_const(d->registrations))
        if (keycode && r.keycode == *keycode && r.mods == mods)
            return r.id;
    return std::nullopt;
}

void LinuxHotkeyGrabber::processPendingEvents()
{
    if (!d->valid)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(d->conn)) {
        d->handle(event);
        std::free(event);
    }
}

#include "moc_LinuxHotkeyGrabber.cpp"
