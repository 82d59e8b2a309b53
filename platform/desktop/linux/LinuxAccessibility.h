#pragma once
#include "platform/desktop/Accessibility.h"

#include <QObject>
#include <QThread>

#include <atomic>

// Other applications' fields through AT-SPI 2. Every call runs on a worker
// thread of its own (AT-SPI calls are blocking D-Bus round trips, and the
// application being read may be waiting for this program, for instance for
// the clipboard it is pasting) and resumes the caller on the thread that
// created this object.
//
// Trusted means the accessibility bus answered. Offsets are converted to
// UTF-16 units: Qt counts text in UTF-16 units, other toolkits in characters.
class LinuxAccessibility : public Accessibility {
public:
    LinuxAccessibility();
    ~LinuxAccessibility() override;
    LinuxAccessibility(const LinuxAccessibility &) = delete;
    LinuxAccessibility &operator=(const LinuxAccessibility &) = delete;

    bool isTrusted() const override { return m_trusted.load(); }
    // Asks applications to expose their trees (org.a11y.Status IsEnabled;
    // toolkits that read it only at start see it after a restart), and the
    // process's application for its attributes, which makes a browser that
    // waits for a client build the tree of its pages.
    int requestTree(qint64 pid) override;
    int requestTreesAgain() override;
    QCoro::Task<bool> exposesApplication(qint64 pid) override;
    QCoro::Task<std::optional<FocusedElement>> focusedElement(qint64 pid, int timeoutMs) override;
    QCoro::Task<ElementState> state(ElementRef element, ElementState::Detail detail, int timeoutMs) override;
    QCoro::Task<FocusedReading> readFocused(qint64 pid, ElementRef known, int timeoutMs) override;
    QCoro::Task<std::optional<FocusedElement>> focusedTextField(qint64 pid, int timeoutMs) override;
    QCoro::Task<bool> replaceSelection(ElementRef element, QString text) override;
    QCoro::Task<bool> setSelection(ElementRef element, TextRange range) override;
    QCoro::Task<bool> focus(ElementRef element) override;
    QCoro::Task<std::optional<QString>> selectedText(ElementRef element) override;
    QCoro::Task<std::optional<QString>> documentURL(ElementRef element) override;
    QCoro::Task<std::optional<QString>> textIn(ElementRef element, TextRange range) override;
    QCoro::Task<std::optional<QRectF>> textBounds(ElementRef element, TextRange range) override;
    QCoro::Task<std::optional<QRectF>> visibleArea(ElementRef element) override;
    QCoro::Task<TextPlace> textPlace(ElementRef element, TextRange range, bool withView) override;
    QCoro::Task<ElementRef> webDocumentOf(ElementRef element) override;
    QCoro::Task<ElementRef> webDocumentIn(qint64 pid) override;
    QCoro::Task<ElementRef> selectionHolder(ElementRef element) override;
    // The document's texts through its collection (roles of elements that
    // hold text), else a bounded walk of its tree.
    QCoro::Task<QList<PageText>> pageTextsHolding(ElementRef page, QString needle, int limit) override;
    QCoro::Task<QList<EnclosingText>> enclosingTexts(ElementRef element, int levels, qint64 maxUnits) override;
    QCoro::Task<bool> scrollIntoView(ElementRef element, TextRange range) override;
    QCoro::Task<bool> isPlainText(ElementRef element) override;
    // Runs the walk on the worker thread, bounded by the per-call time-out.
    bool readTree(const std::function<void(AccessibleTree &)> &walk) override;

    // Waits (on the calling thread) until the first probe of the bus is over.
    // For tests and start-up code that is allowed to wait.
    bool waitForProbe(int timeoutMs);

    struct Worker;

private:
    QThread m_thread;
    Worker *m_worker = nullptr;
    QObject m_home;
    std::atomic<bool> m_trusted{false};
    std::atomic<bool> m_probed{false};
    bool m_requested = false;
};
