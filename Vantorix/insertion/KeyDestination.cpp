#include "insertion/KeyDestination.h"

#include "insertion/AppClassification.h"

#include <QFileInfo>
#include <QStringList>

KeyDestination::Keys KeyDestination::keysFor(const std::optional<RunningApplication> &front, bool terminalRole,
                                             bool typedInto, bool controlFocused)
{
    if (!front)
        return Keys::None;
    if (takesTypedText(*front, terminalRole, typedInto && !controlFocused))
        return Keys::Typed;
    // Keys typed at a control are its own: they show no input.
    return controlFocused ? Keys::None : Keys::PasteKeyOnly;
}

bool KeyDestination::takesTypedText(const RunningApplication &front, bool terminalRole, bool typedInto)
{
    return terminalRole || typedInto || classification::isTerminal(front) || classification::isKeyboardEditor(front);
}

bool KeyDestination::isTextInput(const ElementState &state)
{
    if (!state.exists)
        return false;
    if (!state.selectionWritable && !state.textRole)
        return false;
    return state.enabled.value_or(true);
}

bool KeyDestination::isTerminalElement(const ElementState &state)
{
    return state.exists && state.role == QLatin1String("terminal");
}

bool KeyDestination::takesTypedTextByClass(const RunningApplication &front, const ElementState &state)
{
    return state.exists && !state.secure && !isTextInput(state)
        && (classification::isKeyboardEditor(front) || classification::isTerminal(front));
}

bool KeyDestination::isControl(const ElementState &state)
{
    // The elements that stand for a surface the application draws itself
    // (a spreadsheet's grid, an editor's canvas, an office document's
    // window): an input may be there though none shows. A web page's
    // document focused is read whole: no field of it has the focus.
    static const QStringList surfaces{QStringLiteral("panel"),
                                      QStringLiteral("filler"),
                                      QStringLiteral("canvas"),
                                      QStringLiteral("drawing area"),
                                      QStringLiteral("frame"),
                                      QStringLiteral("window"),
                                      QStringLiteral("unknown"),
                                      QStringLiteral("scroll pane"),
                                      QStringLiteral("viewport"),
                                      QStringLiteral("document text"),
                                      QStringLiteral("embedded"),
                                      QStringLiteral("application"),
                                      QStringLiteral("redundant object"),
                                      QStringLiteral("invalid"),
                                      QString()};
    return state.exists && !isTextInput(state) && !isTerminalElement(state) && !surfaces.contains(state.role);
}

bool KeyDestination::bindsPasteKey(const RunningApplication &front)
{
    if (classification::isTerminal(front) || classification::isKeyboardEditor(front))
        return false;
    // A terminal or editor started under a class of the user's choice
    // ("xterm -class Notes") is still known by its program: a Ctrl+V there
    // would reach the program in it.
    RunningApplication program = front;
    program.desktopId = QFileInfo(front.executable).fileName().toLower();
    return program.desktopId.isEmpty()
        || (!classification::isTerminal(program) && !classification::isKeyboardEditor(program));
}
