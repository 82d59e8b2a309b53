#include "platform/desktop/linux/XTestKeySender.h"

// Qt before Xlib, whose macros clash with Qt's names.
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "platform/desktop/linux/XTestDisplay.h"

#include "platform/SyntheticKeyLedger.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <optional>

#include <xkbcommon/xkbcommon.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestKeySender::XTestKeySender(const QByteArray &displayName) : m_connection(displayName) {}

XTestKeySender::~XTestKeySender()
{
    QMutexLocker lock(&m_mutex);
    if (!m_borrowed.isEmpty() && display())
        giveBackCodes();
}

bool XTestKeySender::isAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return display() != nullptr;
}

namespace {
const KeySym kHeldModifiers[] = {XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L,           XK_Alt_R,
                                 XK_Meta_L,  XK_Meta_R,  XK_Super_L,   XK_Super_R,   XK_ISO_Level3_Shift};
} // namespace

QList<unsigned char> XTestKeySender::releaseHeldModifiers(char *keymap)
{
    char own[32];
    char *keys = keymap ? keymap : own;
    XQueryKeymap(display(), keys);
    QList<unsigned char> released;
    for (KeySym sym : kHeldModifiers) {
        const KeyCode code = XKeysymToKeycode(display(), sym);
        if (code && (keys[code / 8] & (1 << (code % 8)))) {
            synthetickeys::notePosted(code, false); // our own: no take reacts to it
            XTestFakeKeyEvent(display(), code, False, CurrentTime);
            released << code;
        }
    }
    return released;
}

bool XTestKeySender::modifierHeld() const
{
    QMutexLocker lock(&m_mutex);
    if (!display())
        return false;
    char keys[32];
    XQueryKeymap(display(), keys);
    for (KeySym sym : kHeldModifiers) {
        const KeyCode code = XKeysymToKeycode(display(), sym);
        if (code && (keys[code / 8] & (1 << (code % 8))))
            return true;
    }
    return false;
}

bool XTestKeySender::chord(const QList<unsigned long> &keysyms)
{
    QList<unsigned char> codes;
    for (unsigned long sym : keysyms) {
        const KeyCode code = XKeysymToKeycode(display(), KeySym(sym));
        if (!code)
            return false;
        codes << code;
    }
    pressCodes(codes);
    return true;
}

void XTestKeySender::pressCodes(const QList<unsigned char> &codes)
{
    queueCodes(codes);
    XFlush(display());
}

void XTestKeySender::queueCodes(const QList<unsigned char> &codes)
{
    // Noted first, so the hot keys know these keys as our own.
    for (unsigned char code : codes) {
        synthetickeys::notePosted(code, true);
        XTestFakeKeyEvent(display(), code, True, CurrentTime);
    }
    for (auto it = codes.crbegin(); it != codes.crend(); ++it) {
        synthetickeys::notePosted(*it, false);
        XTestFakeKeyEvent(display(), *it, False, CurrentTime);
    }
}

bool XTestKeySender::press(Key key)
{
    QMutexLocker lock(&m_mutex);
    if (!display())
        return false;
    releaseHeldModifiers();
    switch (key) {
    case Key::Paste:
        return chord({XK_Control_L, XK_v});
    case Key::TerminalPaste:
        return chord({XK_Control_L, XK_Shift_L, XK_v});
    case Key::Return:
        return chord({XK_Return});
    case Key::Tab:
        return chord({XK_Tab});
    case Key::Copy:
        return chord({XK_Control_L, XK_c});
    }
    return false;
}

bool XTestKeySender::pressCombination(const QStringList &keys)
{
    QMutexLocker lock(&m_mutex);
    if (!display() || keys.isEmpty())
        return false;
    QList<unsigned long> syms;
    for (const QString &k : keys) {
        if (k == QLatin1String("Ctrl"))
            syms << XK_Control_L;
        else if (k == QLatin1String("Shift"))
            syms << XK_Shift_L;
        else if (k == QLatin1String("Alt"))
            syms << XK_Alt_L;
        else if (k == QLatin1String("Super"))
            syms << XK_Super_L;
        else {
            const KeySym sym = XStringToKeysym(k.toLatin1().constData());
            if (sym == NoSymbol)
                return false;
            syms << sym;
        }
    }
    releaseHeldModifiers();
    return chord(syms);
}

namespace {

using XTestStroke = XTestKeySender::Stroke;

// The real modifiers that select a level of a key type; none when no
// combination of them does.
std::optional<unsigned int> xtestLevelModifiers(XkbKeyTypePtr type, int level)
{
    if (level == 0)
        return 0u;
    std::optional<unsigned int> best;
    for (int i = 0; i < type->map_count; ++i) {
        const XkbKTMapEntryRec &entry = type->map[i];
        if (entry.active && entry.level == level
            && (!best || __builtin_popcount(entry.mods.mask) < __builtin_popcount(*best)))
            best = entry.mods.mask;
    }
    return best;
}

// The key and modifiers that give each character in the layout's group now:
// the fewest modifiers, then the lowest level, then the lowest key. Caps Lock
// is never pressed.
QHash<char32_t, XTestStroke> xtestStrokesOfLayout(Display *display)
{
    QHash<char32_t, XTestStroke> strokes;
    XkbDescPtr xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!xkb)
        return strokes;
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    QHash<char32_t, int> rank;
    for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
        const int groups = XkbKeyNumGroups(xkb, code);
        if (groups == 0)
            continue;
        const int group = state.group < groups ? state.group : 0;
        XkbKeyTypePtr type = XkbKeyKeyType(xkb, code, group);
        const int width = XkbKeyGroupWidth(xkb, code, group);
        for (int level = 0; level < width; ++level) {
            const KeySym sym = XkbKeySymEntry(xkb, code, level, group);
            const char32_t c = sym == NoSymbol ? 0 : xkb_keysym_to_utf32(xkb_keysym_t(sym));
            if (c == 0)
                continue;
            const std::optional<unsigned int> mods = xtestLevelModifiers(type, level);
            if (!mods || (*mods & LockMask))
                continue;
            const int r = __builtin_popcount(*mods) * 16 + level;
            const auto known = rank.constFind(c);
            if (known != rank.constEnd() && *known <= r)
                continue;
            rank.insert(c, r);
            strokes.insert(c, {KeyCode(code), *mods});
        }
    }
    XkbFreeKeyboard(xkb, 0, True);
    return strokes;
}

// A key that sets each real modifier, from the server's modifier map.
QList<KeyCode> xtestModifierKeys(Display *display, unsigned int mask)
{
    QList<KeyCode> keys;
    if (mask == 0)
        return keys;
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map)
        return keys;
    for (int mod = 0; mod < 8; ++mod) {
        if (!(mask & (1u << mod)))
            continue;
        // The plain Shift and AltGr keys where the map has them.
        KeyCode found = 0;
        for (int k = 0; k < map->max_keypermod; ++k) {
            const KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
            if (!code)
                continue;
            const KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
            if (!found || sym == XK_Shift_L || sym == XK_ISO_Level3_Shift)
                found = code;
            if (sym == XK_Shift_L || sym == XK_ISO_Level3_Shift)
                break;
        }
        if (!found) {
            keys.clear();
            break;
        }
        keys << found;
    }
    XFreeModifiermap(map);
    return keys;
}

} // namespace

namespace {

// The key codes that the keyboard map leaves without any keysym and no
// modifier uses, highest first.
QList<KeyCode> xtestEmptyCodes(Display *display)
{
    QList<KeyCode> codes;
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    int perCode = 0;
    KeySym *map = XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    if (!map)
        return codes;
    QList<KeyCode> modifierCodes;
    if (XModifierKeymap *mods = XGetModifierMapping(display)) {
        for (int i = 0; i < 8 * mods->max_keypermod; ++i)
            if (mods->modifiermap[i])
                modifierCodes << mods->modifiermap[i];
        XFreeModifiermap(mods);
    }
    for (int code = maxCode; code >= minCode; --code) {
        bool empty = true;
        for (int i = 0; i < perCode && empty; ++i)
            empty = map[(code - minCode) * perCode + i] == NoSymbol;
        if (empty && !modifierCodes.contains(KeyCode(code)))
            codes << KeyCode(code);
    }
    XFree(map);
    return codes;
}

} // namespace

bool XTestKeySender::borrowCodes(const QList<char32_t> &missing)
{
    QList<char32_t> wanted;
    for (char32_t c : missing)
        if (!m_borrowed.contains(c) && !wanted.contains(c))
            wanted << c;
    if (wanted.isEmpty())
        return true;
    QList<KeyCode> free = xtestEmptyCodes(display());
    for (unsigned char code : std::as_const(m_borrowed))
        free.removeAll(KeyCode(code));
    if (free.size() < wanted.size())
        return false;
    QList<KeySym> syms;
    for (char32_t c : wanted) {
        // Control characters (a line feed among them) are keys of their own
        // or none; a keysym for them would type nothing the window expects.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            return false;
        const xkb_keysym_t sym = xkb_utf32_to_keysym(c);
        if (sym == XKB_KEY_NoSymbol)
            return false;
        syms << KeySym(sym);
    }
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        // Both levels: a capital letter alone would be read as the pair of
        // its small and capital forms.
        KeySym pair[2] = {syms[i], syms[i]};
        XChangeKeyboardMapping(display(), free[i], 2, pair, 1);
        m_borrowed.insert(wanted[i], free[i]);
    }
    XSync(display(), False);
    // Each client hears of the new keys from the server and reads them back
    // before it can type them. A window still busy with that when the first
    // of them arrives types nothing for them: a Tk window lost a take's
    // borrowed characters about once in a hundred takes when the keys came at
    // once, and none in 480 with this pause.
    QThread::msleep(kMapSettleMs);
    return true;
}

void XTestKeySender::giveBackCodes()
{
    if (m_borrowed.isEmpty())
        return;
    for (unsigned char code : std::as_const(m_borrowed)) {
        KeySym none[1] = {NoSymbol};
        XChangeKeyboardMapping(display(), code, 1, none, 1);
    }
    m_borrowed.clear();
    XSync(display(), False);
}

void XTestKeySender::scheduleGiveBack()
{
    const quint64 use = ++m_borrowUse;
    if (!QCoreApplication::instance())
        return;
    if (!m_context)
        m_context = std::make_unique<QObject>();
    QTimer::singleShot(kGiveBackMs, m_context.get(), [this, use] {
        QMutexLocker lock(&m_mutex);
        // Used again since: that use gives them back later.
        if (use == m_borrowUse && display())
            giveBackCodes();
    });
}

int XTestKeySender::borrowedCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_borrowed.size());
}

bool XTestKeySender::layoutKnown()
{
    if (!m_watchingLayout) {
        // Told of every change of the keyboard map, the modifier map and the
        // layout group from now on; the map read before is not trusted.
        int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (!XkbQueryExtension(display(), &opcode, &event, &error, &major, &minor))
            return false;
        XkbSelectEvents(display(), XkbUseCoreKbd, XkbMapNotifyMask | XkbNewKeyboardNotifyMask,
                        XkbMapNotifyMask | XkbNewKeyboardNotifyMask);
        XkbSelectEventDetails(display(), XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
        XSync(display(), False);
        m_watchingLayout = true;
        m_layout.reset();
    }
    // Nothing else comes on this connection: any event is a change. Read
    // without a round trip.
    bool changed = false;
    while (XPending(display()) > 0) {
        XEvent event;
        XNextEvent(display(), &event);
        // A press of the pointer's, left from a typing's watch.
        if (event.type != GenericEvent)
            changed = true;
    }
    if (changed)
        m_layout.reset();
    return m_layout.has_value();
}

std::optional<QList<QList<unsigned char>>> XTestKeySender::strokesOf(const QString &text)
{
    // Every character is looked up before the first key, so a text the
    // layout cannot give is not typed in part. The layout is read again only
    // once the server says it changed.
    if (!layoutKnown())
        m_layout = Layout{xtestStrokesOfLayout(display()), {}};
    QHash<char32_t, XTestStroke> strokes = m_layout->strokes;
    const QList<uint> characters = text.toUcs4();
    QList<char32_t> missing;
    for (char32_t c : characters)
        if (!strokes.contains(c) && !m_borrowed.contains(c))
            missing << c;
    if (!missing.isEmpty() && !borrowCodes(missing))
        return std::nullopt;
    for (auto it = m_borrowed.cbegin(); it != m_borrowed.cend(); ++it)
        if (!strokes.contains(it.key()))
            strokes.insert(it.key(), {KeyCode(it.value()), 0});
    if (!m_borrowed.isEmpty())
        scheduleGiveBack();
    QList<QList<unsigned char>> presses;
    // The modifier keys are read once per modifier map, not once per character.
    QHash<unsigned int, QList<unsigned char>> &modifierKeys = m_layout->modifierKeys;
    for (char32_t c : characters) {
        const auto stroke = strokes.constFind(c);
        if (stroke == strokes.constEnd())
            return std::nullopt;
        auto known = modifierKeys.constFind(stroke->modifiers);
        if (known == modifierKeys.constEnd()) {
            const QList<KeyCode> keys = xtestModifierKeys(display(), stroke->modifiers);
            known = modifierKeys.insert(stroke->modifiers, QList<unsigned char>(keys.cbegin(), keys.cend()));
        }
        const QList<unsigned char> &modifiers = *known;
        if (stroke->modifiers != 0 && modifiers.isEmpty())
            return std::nullopt;
        QList<unsigned char> codes(modifiers.cbegin(), modifiers.cend());
        codes << stroke->code;
        presses << codes;
    }
    return presses;
}

bool XTestKeySender::anyKeyDown(const QList<unsigned char> &ours, const char *keymap)
{
    char keys[32];
    if (keymap)
        std::copy(keymap, keymap + 32, keys);
    else
        XQueryKeymap(display(), keys);
    // The keys of the characters just typed may not be up yet.
    for (unsigned char code : ours)
        keys[code / 8] = char(keys[code / 8] & ~(1 << (code % 8)));
    for (char byte : keys)
        if (byte)
            return true;
    return false;
}

bool XTestKeySender::type(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    if (!display())
        return false;
    const std::optional<QList<QList<unsigned char>>> presses = strokesOf(text);
    if (!presses)
        return false;
    releaseHeldModifiers();
    for (const QList<unsigned char> &codes : *presses)
        pressCodes(codes);
    return true;
}

bool XTestKeySender::watchPointer(bool on)
{
    if (m_pointerOpcode == 0) {
        int opcode = 0, event = 0, error = 0, major = 2, minor = 0;
        const bool known = XQueryExtension(display(), "XInputExtension", &opcode, &event, &error)
            && XIQueryVersion(display(), &major, &minor) == Success;
        m_pointerOpcode = known ? opcode : -1;
    }
    if (m_pointerOpcode < 0)
        return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on)
        XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(display(), DefaultRootWindow(display()), &mask, 1);
    // A press made once this returns is reported.
    if (on)
        XSync(display(), False);
    return true;
}

bool XTestKeySender::pointerPressed()
{
    bool pressed = false;
    while (XEventsQueued(display(), QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display(), &event);
        XGenericEventCookie *cookie = &event.xcookie;
        if (cookie->type != GenericEvent) {
            m_layout.reset(); // the keyboard's map or group changed (see layoutKnown)
            continue;
        }
        if (cookie->extension != m_pointerOpcode || cookie->evtype != XI_RawButtonPress
            || !XGetEventData(display(), cookie))
            continue;
        const int button = static_cast<const XIRawEvent *>(cookie->data)->detail;
        XFreeEventData(display(), cookie);
        // A wheel's steps scroll; they move no focus.
        if (button < 4 || button > 7)
            pressed = true;
    }
    return pressed;
}

qsizetype XTestKeySender::typeWhile(const QString &text, const std::function<bool()> &mayPress)
{
    QMutexLocker lock(&m_mutex);
    if (!display())
        return 0;
    const std::optional<QList<QList<unsigned char>>> presses = strokesOf(text);
    if (!presses)
        return 0;
    // The window that has the keys now: the server sends each key to the
    // focus as it is when the key reaches it, whatever the window manager
    // tells of the window in front (it tells of a click's change after the
    // focus moved).
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    // A press of the pointer's from now on (a click into another window
    // moves the focus a moment later) stops the typing as a key does.
    const bool watchingPointer = watchPointer(true);
    // The modifiers just released are left out of the first check (they may
    // not be up yet), as each burst's own keys are out of the next one's: a
    // key down then is one the user holds.
    // The keyboard read to release them stands for the first check's (one
    // round trip less).
    char keymap[32];
    QList<unsigned char> lastBurst = releaseHeldModifiers(keymap);
    const QList<uint> characters = text.toUcs4();
    qsizetype typed = 0;
    for (qsizetype i = 0; i < presses->size();) {
        // Asked before each burst, not each character: the window in front
        // (the guard), the keyboard, the focus and the pointer. The focus is
        // read last, right before the burst, by a round trip: the burst before
        // has reached its window and every press the server had until then is
        // known here, so no burst follows a press, and none is queued behind
        // a change of focus.
        if (!mayPress() || anyKeyDown(lastBurst, i == 0 ? keymap : nullptr))
            break;
        Window now = focus;
        if (i > 0)
            XGetInputFocus(display(), &now, &revert);
        if (now != focus || (watchingPointer && pointerPressed()))
            break;
        lastBurst.clear();
        const qsizetype end = std::min(presses->size(), i + kBurstCharacters);
        for (; i < end; ++i) {
            queueCodes(presses->at(i));
            lastBurst << presses->at(i);
            typed += QChar::requiresSurrogates(characters.at(i)) ? 2 : 1;
        }
        // The whole burst in one write.
        XFlush(display());
    }
    if (watchingPointer)
        watchPointer(false);
    XSync(display(), False);
    return typed;
}
