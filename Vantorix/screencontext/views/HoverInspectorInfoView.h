#pragma once
// The hover inspector's information panel, 360 by 560: a header with the
// state's badge, the content (the error of a refused start, a waiting text
// while nothing is hovered, else the element's sections), and a footer with
// the freeze switch, "Copy" (the report onto the clipboard) and a close
// button that emits closeRequested().

#include "screencontext/views/HoverInspectorFormat.h"

#include <QWidget>

class HoverInspectorManager;
class Pasteboard;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

class HoverInspectorInfoView : public QWidget {
    Q_OBJECT
public:
    enum class Content { Error, Waiting, Sections };

    HoverInspectorInfoView(HoverInspectorManager &inspector, Pasteboard &pasteboard, QWidget *parent = nullptr);

    QLabel *badgeLabel() const { return m_badge; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *waitingLabel() const { return m_waiting; }
    Content content() const;
    // The sections on show (with Content::Sections).
    const QList<hoverinspectorformat::Section> &shownSections() const { return m_shown; }
    QPushButton *freezeButton() const { return m_freeze; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *closeButton() const { return m_close; }

Q_SIGNALS:
    // The close button was pressed.
    void closeRequested();

private:
    void refreshContent();
    void refreshStatus();
    void rebuildSections(const QList<hoverinspectorformat::Section> &sections);
    void copyReport();

    HoverInspectorManager &m_inspector;
    Pasteboard &m_pasteboard;
    QLabel *m_badge = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_waiting = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_freeze = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_close = nullptr;
    QList<hoverinspectorformat::Section> m_shown;
};
