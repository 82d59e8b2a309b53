#pragma once
// The history panel's content, 420 by 480: the search box and the Ask-AI
// button, the rows (or the empty state), and the footer with the key hints,
// the version, Clear and Settings. It paints the panel model; every decision
// is the model's. Keys reach the model before the search box.

#include <QWidget>

class BouncingGlyph;
class Clock;
class ClipboardPanelModel;
class ClipboardRowDelegate;
class GlyphButton;
class KeyHintsView;
class QLabel;
class QListView;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class SearchFieldView;

class ClipboardPanelView : public QWidget {
    Q_OBJECT
public:
    ClipboardPanelView(ClipboardPanelModel &model, Clock &clock, const QString &shortVersion,
                       QWidget *parent = nullptr);

    ClipboardPanelModel &model() const { return m_model; }
    SearchFieldView *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    bool showsEmptyState() const;
    QString emptyTitle() const;
    QString emptyHint() const;
    // The history's storage problem as the panel shows it over the rows, or
    // empty when there is none.
    QString storageNotice() const;
    BouncingGlyph *emptySymbol() const { return m_emptySymbol; }
    QString footerText() const; // the hints and the version, for tests and screen readers
    GlyphButton *askAIButton() const { return m_askAI; }
    QPushButton *clearButton() const { return m_clear; }
    GlyphButton *settingsButton() const { return m_settings; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void followSelection();

    ClipboardPanelModel &m_model;
    SearchFieldView *m_search;
    GlyphButton *m_askAI;
    QStackedWidget *m_body;
    QListView *m_list;
    ClipboardRowDelegate *m_delegate;
    BouncingGlyph *m_emptySymbol;
    QPropertyAnimation *m_scroll;
    QLabel *m_emptyTitle;
    QLabel *m_emptyHint;
    QLabel *m_storageNotice;
    KeyHintsView *m_hints;
    QLabel *m_version;
    QPushButton *m_clear;
    GlyphButton *m_settings;
};
