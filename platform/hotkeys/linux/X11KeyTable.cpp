#include "platform/hotkeys/linux/X11KeyTable.h"

#include "platform/hotkeys/HotkeyGrabber.h"

#include <utility>

namespace x11keys {
namespace {

// (stored key code, keysym); the first row of a code is the keysym used to grab it.
constexpr std::pair<quint32, quint32> kTable[] = {
    {0, 'a'},
    {1, 's'},
    {2, 'd'},
    {3, 'f'},
    {4, 'h'},
    {5, 'g'},
    {6, 'z'},
    {7, 'x'},
    {8, 'c'},
    {9, 'v'},
    {11, 'b'},
    {12, 'q'},
    {13, 'w'},
    {14, 'e'},
    {15, 'r'},
    {16, 'y'},
    {17, 't'},
    {31, 'o'},
    {32, 'u'},
    {34, 'i'},
    {35, 'p'},
    {37, 'l'},
    {38, 'j'},
    {40, 'k'},
    {45, 'n'},
    {46, 'm'},
    {18, '1'},
    {19, '2'},
    {20, '3'},
    {21, '4'},
    {22, '6'},
    {23, '5'},
    {25, '9'},
    {26, '7'},
    {28, '8'},
    {29, '0'},
    {10, 0xa7 /* section */},
    {24, '='},
    {27, '-'},
    {30, ']'},
    {33, '['},
    {39, '\''},
    {41, ';'},
    {42, '\\'},
    {43, ','},
    {44, '/'},
    {47, '.'},
    {50, '`'},
    {36, 0xff0d /* Return */},
    {48, 0xff09 /* Tab */},
    {49, ' '},
    {51, 0xff08 /* BackSpace */},
    {53, 0xff1b /* Escape */},
    {114, 0xff63 /* Insert, where the Help key sits */},
    {114, 0xff6a /* Help */},
    {115, 0xff50 /* Home */},
    {116, 0xff55 /* Prior */},
    {117, 0xffff /* Delete */},
    {119, 0xff57 /* End */},
    {121, 0xff56 /* Next */},
    {123, 0xff51 /* Left */},
    {124, 0xff53 /* Right */},
    {125, 0xff54 /* Down */},
    {126, 0xff52 /* Up */},
    {122, 0xffbe /* F1 */},
    {120, 0xffbf},
    {99, 0xffc0},
    {118, 0xffc1},
    {96, 0xffc2},
    {97, 0xffc3},
    {98, 0xffc4},
    {100, 0xffc5},
    {101, 0xffc6},
    {109, 0xffc7},
    {103, 0xffc8},
    {111, 0xffc9},
    {105, 0xffca},
    {107, 0xffcb},
    {113, 0xffcc /* F15 */},
    {76, 0xff8d /* KP_Enter */},
};

} // namespace

std::optional<quint32> keysymForKeyCode(quint32 keyCode)
{
    for (const auto &[code, sym] : kTable)
        if (code == keyCode)
            return sym;
    return std::nullopt;
}

std::optional<quint32> keyCodeForKeysym(quint32 keysym)
{
    if (keysym >= 'A' && keysym <= 'Z')
        keysym += 'a' - 'A';
    for (const auto &[code, sym] : kTable)
        if (sym == keysym)
            return code;
    return std::nullopt;
}

quint64 modifierFlagForKeysym(quint32 keysym)
{
    switch (keysym) {
    case 0xffe1:
    case 0xffe2:
        return keyflags::shift; // Shift_L, Shift_R
    case 0xffe3:
    case 0xffe4:
        return keyflags::control; // Control_L, Control_R
    case 0xffe7:
    case 0xffe8: // Meta_L, Meta_R
    case 0xffe9:
    case 0xffea:
        return keyflags::option; // Alt_L, Alt_R
    case 0xffeb:
    case 0xffec:
        return keyflags::command; // Super_L, Super_R
    default:
        return 0;
    }
}

} // namespace x11keys
