#pragma once
#include "platform/desktop/Accessibility.h"

class SimulatedDesktop;

// The accessibility service of a SimulatedDesktop. Every call completes at
// once; trust follows the desktop's `trusted`.
class MemoryAccessibility : public Accessibility {
public:
    explicit MemoryAccessibility(SimulatedDesktop &desktop) : m_desktop(desktop) {}

    bool isTrusted() const override;
    int requestTree(qint64 pid) override;
    QCoro::Task<bool> exposesApplication(qint64 pid) override;
    QCoro::Task<std::optional<FocusedElement>> focusedElement(qint64 pid, int timeoutMs) override;
    QCoro::Task<ElementState> state(ElementRef element, ElementState::Detail detail, int timeoutMs) override;
    // The first text field of the application that says it is focused
    // (SimulatedDesktop::Field::saysFocused), else its focused field when
    // that is a text field.
    QCoro::Task<std::optional<FocusedElement>> focusedTextField(qint64 pid, int timeoutMs) override;
    QCoro::Task<bool> replaceSelection(ElementRef element, QString text) override;
    QCoro::Task<bool> setSelection(ElementRef element, TextRange range) override;
    QCoro::Task<bool> focus(ElementRef element) override;
    QCoro::Task<std::optional<QString>> selectedText(ElementRef element) override;
    QCoro::Task<std::optional<QString>> documentURL(ElementRef element) override;
    QCoro::Task<std::optional<QRectF>> textBounds(ElementRef element, TextRange range) override;
    QCoro::Task<std::optional<QRectF>> visibleArea(ElementRef element) override;
    QCoro::Task<bool> scrollIntoView(ElementRef element, TextRange range) override;
    QCoro::Task<bool> isPlainText(ElementRef element) override;
    // A web page is a field marked webDocument and the fields under it; its
    // texts are those of the fields without fields of their own, in the
    // order they were added.
    QCoro::Task<ElementRef> webDocumentOf(ElementRef element) override;
    QCoro::Task<QList<PageText>> pageTextsHolding(ElementRef page, QString needle, int limit) override;
    QCoro::Task<QList<EnclosingText>> enclosingTexts(ElementRef element, int levels, qint64 maxUnits) override;
    // Runs the walk at once over the desktop's tree.
    bool readTree(const std::function<void(AccessibleTree &)> &walk) override;

    // The element of a field of the desktop, and the field of an element (0: none).
    static ElementRef fieldElement(int id);
    static int fieldOf(const ElementRef &element);
    // How many times the focused element was asked for.
    int focusedElementReads() const { return m_focusedElementReads; }

private:
    SimulatedDesktop &m_desktop;
    int m_focusedElementReads = 0;
};
