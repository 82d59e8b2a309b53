#pragma once
// A desktop in memory for tests and headless runs: applications, their text
// fields, the keyboard focus, the clipboard and the keys pressed. Its fields
// apply, ignore, delay or rewrite what is written into them; a paste puts the
// clipboard text of that instant into the focused field of the frontmost
// application, a copy puts its selection on the clipboard; Return records a
// submission.
//
// MemoryAccessibility, MemoryKeySender and MemoryPasteboard are its three
// faces; MemoryFrontmostApplication holds its applications.

#include "platform/desktop/Accessibility.h"
#include "platform/desktop/PasteRequests.h"
#include "platform/desktop/memory/MemoryAccessibleTree.h"
#include "platform/memory/MemoryFrontmostApplication.h"

#include <QList>
#include <QRectF>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

class Scheduler;

class SimulatedDesktop {
public:
    enum class Behaviour { Apply, Ignore, Delay };

    struct Field {
        qint64 pid = 0;
        int window = 1;
        QString role = QStringLiteral("text");
        bool secure = false;
        bool textRole = true;
        bool selectionWritable = true;
        std::optional<bool> enabled;
        bool inWebContent = false;
        QString pageURL; // the web page holding it (a browser's field)
        bool readable = true; // its text can be read
        // It says it is focused though the focus reads as elsewhere (a
        // container announced after it).
        bool saysFocused = false;
        int parent = 0; // the element that holds it (a field's id), 0 for none
        bool webDocument = false; // it is a web page's document
        // Where its text begins in its parent's text: a container's value
        // holds its children's texts (a web page's paragraphs and sections).
        int offsetInParent = 0;
        QString value;
        TextRange selection;
        QString label, placeholder, help, identifier, roleDescription;
        // How writes of its selected text and pastes into it are handled.
        Behaviour writes = Behaviour::Apply;
        Behaviour pastes = Behaviour::Apply;
        int ignoredPastes = 0; // the first n pastes are ignored, then `pastes`
        // A paste loses the white space at its ends (a browser's address bar).
        bool trimsPastes = false;
        qint64 delayMs = 0; // for Behaviour::Delay, on the scheduler
        std::function<QString(const QString &)> rewrite; // applied to inserted text
        // A write is answered as failed, whether or not it was applied.
        bool writesAnswerFailure = false;
        // Rich text that keeps a space typed at the end of its text as a
        // no-break space, made a plain one again by the next typed character
        // (not by a paste).
        bool typedEndSpaceUnbroken = false;
        // Where its text shows: lines of `lineChars` UTF-16 units (one line
        // when 0) from `padding` inside the frame's top left, each unit `charWidth` wide and
        // `lineHeight` high, moved up by `scrolled`; no text boxes while
        // charWidth is 0. A scroll into view brings the range's line a
        // quarter down the frame.
        QRectF frame;
        double charWidth = 0;
        double lineHeight = 16;
        double padding = 0;
        int lineChars = 0;
        double scrolled = 0;
        int scrollRequests = 0;
        // Its selection can be set through accessibility (static text of a
        // web page may refuse).
        bool selectionSettable = true;
        // Ctrl+C copies its selection to the clipboard (never a password
        // field's; an application may ignore the key).
        bool copies = true;
        // What the application asks the clipboard's owner for on its paste
        // key before it takes (or ignores) the text; none: the text
        // ("UTF8_STRING") when it takes the paste, nothing when it ignores it.
        std::optional<QStringList> asksOnPaste;
        // The application takes its paste key this long after it was
        // pressed (ms on the scheduler; a busy one), asking only then.
        qint64 pasteKeyAfterMs = 0;
    };

    // One change of the clipboard. The marker and the hint appear among the
    // formats; an image, URLs and further formats are another application's.
    struct ClipboardWrite {
        QString text;
        bool marker = false;
        bool concealed = false;
        QByteArray imagePng;
        QList<QUrl> urls;
        QMap<QString, QByteArray> data; // further formats by MIME type
        bool hasText = true;
        // Written by this program (its clipboard is ours: a paste asks us).
        bool ours = false;
    };
    struct Submission {
        qint64 pid = 0;
        int field = 0;
        QString value;
    };

    explicit SimulatedDesktop(Scheduler *scheduler = nullptr);

    MemoryFrontmostApplication &applications() { return m_apps; }
    // The applications' accessibility trees, as walks read them.
    MemoryAccessibleTree &tree() { return m_tree; }
    void setScheduler(Scheduler *scheduler) { m_scheduler = scheduler; }
    Scheduler *scheduler() const { return m_scheduler; }

    // Fields. Ids start at 1.
    int addField(const Field &field);
    void removeField(int id);
    bool hasField(int id) const { return m_fields.contains(id); }
    Field &field(int id) { return m_fields[id]; }
    const Field *findField(int id) const;
    QList<int> fieldIds() const { return m_fields.keys(); }
    // Gives the field the keyboard focus within its application (and, with
    // front true, makes the application frontmost).
    void focusField(int id, bool front = true);
    // Focus on something that is not a field of ours (a button, a list).
    void focusNothing(qint64 pid);
    std::optional<int> focusedField(qint64 pid) const;

    // Keyboard and clipboard.
    void pressKey(const QString &name);
    void typeText(const QString &text);
    // Keys that reached that application (it was in front when they were pressed).
    void typeText(const QString &text, qint64 pid);
    void writeClipboard(const ClipboardWrite &write);
    std::optional<QString> clipboardText() const;
    // The last write, also when something else replaced the text since.
    ClipboardWrite clipboard() const { return m_clipboard; }
    // Another application puts text on the clipboard.
    void replaceClipboardByUser(const QString &text);
    // Rises with every change of the clipboard.
    quint64 clipboardChangeCount() const { return m_clipboardChanges; }

    // Accessibility writes.
    bool writeSelection(int id, const QString &text);
    bool setSelection(int id, TextRange range);

    // Back to an empty desktop (no applications, fields, clipboard or history).
    void reset();

    // What happened.
    QStringList inserted; // texts that reached a field, in order
    QStringList keys; // "ctrl+v@<pid>", "return@<pid>" …
    QList<Submission> submissions;
    QList<ClipboardWrite> clipboardWrites;
    bool trusted = true;
    // Applications that are not on the accessibility bus: their fields take
    // keys, but nothing about them can be read or written through it.
    QSet<qint64> inaccessible;
    // Characters the simulated keyboard layout has no key for.
    QString untypeable;
    int treeRequests = 0;
    // What applications asked this program for while its text was on the
    // clipboard (MemoryPasteRequests' stream), oldest first.
    QList<PasteRequests::Request> clipboardRequests;
    // Until then (ms on the clock), that process's requests for the text are
    // answered with nothing: its paste takes no text.
    QHash<qint64, qint64> textRefusedUntilMs;
    // Clipboard managers: each asks for the formats on offer and then the
    // text 1 ms (on the scheduler) after every change of the clipboard.
    QSet<qint64> clipboardManagers;
    // They then take the clipboard over with its text (they own it from then on).
    bool clipboardManagersTakeOver = false;
    // An application asks the owner of the clipboard; answers whether it got
    // the text (the clipboard is ours, holds text, and its text is not refused).
    bool askClipboard(qint64 pid, const QString &target);
    // Applications that answer a question about their focused element only
    // after this long (ms on the scheduler): one that is still starting.
    QHash<qint64, qint64> slowFocus;
    // Called at every search of a web page's texts and every climb around a
    // text (a test's slow page moves its clock on).
    std::function<void()> onPageRead;
    int pageSearches = 0;

private:
    void insertInto(int id, const QString &text);
    void paste(int id, qint64 pid);

    Scheduler *m_scheduler;
    MemoryFrontmostApplication m_apps;
    MemoryAccessibleTree m_tree;
    QMap<int, Field> m_fields;
    QMap<qint64, int> m_focus; // pid → field id (0: something else)
    int m_nextId = 1;
    ClipboardWrite m_clipboard;
    bool m_hasClipboard = false;
    quint64 m_clipboardChanges = 0;
};
