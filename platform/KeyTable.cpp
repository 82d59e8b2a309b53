#include "platform/KeyTable.h"

#include <Qt>

namespace keytable {
namespace {

// Letters and digits are their own keysyms; the rest are X's names.
constexpr Row kRows[] = {
    {'a', "a", "A", Qt::Key_A, 0, 0},
    {'s', "s", "S", Qt::Key_S, 0, 1},
    {'d', "d", "D", Qt::Key_D, 0, 2},
    {'f', "f", "F", Qt::Key_F, 0, 3},
    {'h', "h", "H", Qt::Key_H, 0, 4},
    {'g', "g", "G", Qt::Key_G, 0, 5},
    {'z', "z", "Z", Qt::Key_Z, 0, 6},
    {'x', "x", "X", Qt::Key_X, 0, 7},
    {'c', "c", "C", Qt::Key_C, 0, 8},
    {'v', "v", "V", Qt::Key_V, 0, 9},
    {'b', "b", "B", Qt::Key_B, 0, 11},
    {'q', "q", "Q", Qt::Key_Q, 0, 12},
    {'w', "w", "W", Qt::Key_W, 0, 13},
    {'e', "e", "E", Qt::Key_E, 0, 14},
    {'r', "r", "R", Qt::Key_R, 0, 15},
    {'y', "y", "Y", Qt::Key_Y, 0, 16},
    {'t', "t", "T", Qt::Key_T, 0, 17},
    {'o', "o", "O", Qt::Key_O, 0, 31},
    {'u', "u", "U", Qt::Key_U, 0, 32},
    {'i', "i", "I", Qt::Key_I, 0, 34},
    {'p', "p", "P", Qt::Key_P, 0, 35},
    {'l', "l", "L", Qt::Key_L, 0, 37},
    {'j', "j", "J", Qt::Key_J, 0, 38},
    {'k', "k", "K", Qt::Key_K, 0, 40},
    {'n', "n", "N", Qt::Key_N, 0, 45},
    {'m', "m", "M", Qt::Key_M, 0, 46},
    {'1', "1", "1", Qt::Key_1, Qt::Key_Exclam, 18},
    {'2', "2", "2", Qt::Key_2, Qt::Key_At, 19},
    {'3', "3", "3", Qt::Key_3, Qt::Key_NumberSign, 20},
    {'4', "4", "4", Qt::Key_4, Qt::Key_Dollar, 21},
    {'6', "6", "6", Qt::Key_6, Qt::Key_AsciiCircum, 22},
    {'5', "5", "5", Qt::Key_5, Qt::Key_Percent, 23},
    {'9', "9", "9", Qt::Key_9, Qt::Key_ParenLeft, 25},
    {'7', "7", "7", Qt::Key_7, Qt::Key_Ampersand, 26},
    {'8', "8", "8", Qt::Key_8, Qt::Key_Asterisk, 28},
    {'0', "0", "0", Qt::Key_0, Qt::Key_ParenRight, 29},
    {0xa7, "section", "\u00a7", Qt::Key_section, 0, 10},
    {'=', "equal", "=", Qt::Key_Equal, Qt::Key_Plus, 24},
    {'-', "minus", "-", Qt::Key_Minus, Qt::Key_Underscore, 27},
    {']', "bracketright", "]", Qt::Key_BracketRight, Qt::Key_BraceRight, 30},
    {'[', "bracketleft", "[", Qt::Key_BracketLeft, Qt::Key_BraceLeft, 33},
    {'\'', "apostrophe", "'", Qt::Key_Apostrophe, Qt::Key_QuoteDbl, 39},
    {';', "semicolon", ";", Qt::Key_Semicolon, Qt::Key_Colon, 41},
    {'\\', "backslash", "\\", Qt::Key_Backslash, Qt::Key_Bar, 42},
    {',', "comma", ",", Qt::Key_Comma, Qt::Key_Less, 43},
    {'/', "slash", "/", Qt::Key_Slash, Qt::Key_Question, 44},
    {'.', "period", ".", Qt::Key_Period, Qt::Key_Greater, 47},
    {'`', "grave", "`", Qt::Key_QuoteLeft, Qt::Key_AsciiTilde, 50},
    {0xff0d, "Return", "Enter", Qt::Key_Return, 0, 36},
    {0xff09, "Tab", "Tab", Qt::Key_Tab, Qt::Key_Backtab, 48},
    {' ', "space", "Space", Qt::Key_Space, 0, 49},
    {0xff08, "BackSpace", "Backspace", Qt::Key_Backspace, 0, 51},
    {kEscape, "Escape", "Esc", Qt::Key_Escape, 0, 53},
    // The older form's Help key was grabbed as Insert, where PC keyboards have it.
    {0xff63, "Insert", "Insert", Qt::Key_Insert, 0, 114},
    {0xff6a, "Help", "Help", Qt::Key_Help, 0, -1},
    {0xff50, "Home", "Home", Qt::Key_Home, 0, 115},
    {0xff55, "Prior", "PgUp", Qt::Key_PageUp, 0, 116},
    {0xffff, "Delete", "Delete", Qt::Key_Delete, 0, 117},
    {0xff57, "End", "End", Qt::Key_End, 0, 119},
    {0xff56, "Next", "PgDown", Qt::Key_PageDown, 0, 121},
    {0xff51, "Left", "Left", Qt::Key_Left, 0, 123},
    {0xff53, "Right", "Right", Qt::Key_Right, 0, 124},
    {0xff54, "Down", "Down", Qt::Key_Down, 0, 125},
    {0xff52, "Up", "Up", Qt::Key_Up, 0, 126},
    {0xffbe, "F1", "F1", Qt::Key_F1, 0, 122},
    {0xffbf, "F2", "F2", Qt::Key_F2, 0, 120},
    {0xffc0, "F3", "F3", Qt::Key_F3, 0, 99},
    {0xffc1, "F4", "F4", Qt::Key_F4, 0, 118},
    {0xffc2, "F5", "F5", Qt::Key_F5, 0, 96},
    {0xffc3, "F6", "F6", Qt::Key_F6, 0, 97},
    {0xffc4, "F7", "F7", Qt::Key_F7, 0, 98},
    {0xffc5, "F8", "F8", Qt::Key_F8, 0, 100},
    {0xffc6, "F9", "F9", Qt::Key_F9, 0, 101},
    {0xffc7, "F10", "F10", Qt::Key_F10, 0, 109},
    {0xffc8, "F11", "F11", Qt::Key_F11, 0, 103},
    {0xffc9, "F12", "F12", Qt::Key_F12, 0, 111},
    {0xffca, "F13", "F13", Qt::Key_F13, 0, 105},
    {0xffcb, "F14", "F14", Qt::Key_F14, 0, 107},
    {0xffcc, "F15", "F15", Qt::Key_F15, 0, 113},
    {0xff8d, "KP_Enter", "Keypad Enter", Qt::Key_Enter, 0, 76},
};

} // namespace

const Row *forKeysym(quint32 keysym)
{
    if (keysym >= 'A' && keysym <= 'Z')
        keysym += 'a' - 'A';
    for (const Row &row : kRows)
        if (row.keysym == keysym)
            return &row;
    return nullptr;
}

const Row *forName(QStringView name)
{
    for (const Row &row : kRows)
        if (name == QLatin1String(row.name))
            return &row;
    // X names the capital letters by themselves.
    if (name.size() == 1 && name.at(0).isUpper())
        return forKeysym(name.at(0).unicode());
    return nullptr;
}

const Row *forQtKey(int qtKey)
{
    if (qtKey == 0)
        return nullptr;
    for (const Row &row : kRows)
        if (row.qtKey == qtKey || row.shiftedQtKey == qtKey)
            return &row;
    return nullptr;
}

const Row *forLegacyCode(quint32 code)
{
    for (const Row &row : kRows)
        if (row.legacyCode >= 0 && quint32(row.legacyCode) == code)
            return &row;
    return nullptr;
}

QString label(quint32 keysym)
{
    const Row *row = forKeysym(keysym);
    return row ? QString::fromUtf8(row->label) : QString();
}

} // namespace keytable
