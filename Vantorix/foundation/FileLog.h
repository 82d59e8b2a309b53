#pragma once
// The application's diagnostic log file, "$XDG_STATE_HOME/Vantorix/vantorix.log".
//
// fileLog() may be called from any thread and returns at once: the line is
// stamped with the local time ("HH:mm:ss.SSS ") and appended by one dedicated
// writer thread, so lines never interleave and keep their order. A line longer
// than 16,000 characters is cut there and ends with "…". A line is written
// with its control characters escaped (a line break as "\n", an escape as
// "\x1b" …): text from outside in a message can neither start a line of its
// own nor send a terminal that shows the log a sequence. Once the file has
// grown past 2,000,000 bytes it becomes "vantorix.log.1" (replacing the one
// before) and a new file starts, so the lines before a long one survive. A
// file deleted or replaced by another program is re-opened at the next line;
// anything but a regular file in its place is not written to. Failures are
// swallowed.
//
// Whether a line is written at all is the caller's choice: under the verbose
// switch, use verboseLog(message), which writes to the console and to this
// file. It is a macro so that the message expression (its arg() calls and
// conversions) is evaluated only when the switch is on. Never pass tokens,
// keys or codes.
//
// The verbose switch is one process-wide flag, read without a lock from any
// thread. It mirrors the user-defaults Boolean "vantorix_verbose_logging"
// (false when absent): the application's wiring sets it at start-up and again
// whenever the setting changes.

#include <QString>

void fileLog(const QString &message);

// The verbose switch.
bool verboseLoggingEnabled();
void setVerboseLoggingEnabled(bool on);
// The message to the console and to fileLog(), whatever the switch says; call
// it through verboseLog().
void writeVerboseLine(const QString &message);

#define verboseLog(message)                                                                                            \
    do {                                                                                                               \
        if (verboseLoggingEnabled())                                                                                   \
            writeVerboseLine(message);                                                                                 \
    } while (false)

namespace filelog {

// Moved aside to "vantorix.log.1" once the write position is past this many bytes.
inline constexpr qint64 kSizeLimit = 2000000;
// A longer message is cut to this many characters, followed by "…".
inline constexpr qsizetype kLineLimit = 16000;

// text with every control character written as an escape: "\n", "\r" and
// "\t" for a line break, a return and a tab, "\xHH" for the others below 0x80,
// "\uHHHH" for those above (and the line and paragraph separators); the rest
// stays as it is.
QString escaped(const QString &text);

// The log file's path; creates the log folder (a failure is ignored).
QString logFileURL();

// Blocks until every line handed over before the call has been written (or
// dropped). For tests and for an orderly shutdown; never call it on the GUI
// thread in the application.
void flush();

} // namespace filelog
