#pragma once
// The row of one dictation on the History and Home pages: its application's
// icon, the transcript and the time; open (History only), the facts line and
// the action bar (copy, paste into the app, play, add a word, delete) with the
// add-word field and the delete error. A row without a toggle never opens and
// offers copy and paste under the pointer.

#include "home/TranscriptionHistoryItem.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppIconLookup;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class SiteFavicon;
class TranscriptionPlayback;

class HistoryRow : public QWidget {
    Q_OBJECT
public:
    // The add-word field's state, kept by the host across rebuilds.
    struct WordState {
        bool adding = false;
        QString word;
    };
    struct Inputs {
        TranscriptionHistoryItem item;
        bool isOpen = false;
        TranscriptionPlayback *playback = nullptr;
        std::function<void()> onToggle;
        std::function<void()> onCopy;
        std::function<void()> onPaste;
        std::function<void(const QString &word)> onAddWord;
        std::function<void()> onDelete;
        bool isDeleting = false;
        std::optional<QString> deleteError;
        int lineLimit = 2;
        WordState *wordState = nullptr;
        AppIconLookup *icons = nullptr;
        SiteFavicon *favicons = nullptr;
    };

    explicit HistoryRow(Inputs inputs, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QPushButton *playButton() const { return m_play; }
    QPushButton *pasteButton() const { return m_paste; }
    QPushButton *hoverCopyButton() const { return m_hoverCopy; }
    QPushButton *hoverPasteButton() const { return m_hoverPaste; }
    QLabel *transcriptLabel() const { return m_text; }
    QWidget *openArea() const { return m_openArea; }
    QLineEdit *wordField() const { return m_wordField; }

    // Trims spaces and tabs (not line breaks); empty: nothing is sent.
    static QString trimmedWord(const QString &word);
    // At least a row's 44 px, and never less than its lines: a list that is
    // short of room scrolls instead of cutting the transcript.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cutTranscript();
    void updatePlay();
    void updateHover();
    void submitWord();
    void showWordField(bool show);

    Inputs m_in;
    WordState m_ownWordState;
    bool m_hovered = false;
    QLabel *m_text = nullptr;
    QPushButton *m_hoverCopy = nullptr;
    QPushButton *m_hoverPaste = nullptr;
    QWidget *m_openArea = nullptr;
    QPushButton *m_paste = nullptr;
    QPushButton *m_play = nullptr;
    QWidget *m_wordRow = nullptr;
    QLineEdit *m_wordField = nullptr;
    QPushButton *m_wordAdd = nullptr;
};
