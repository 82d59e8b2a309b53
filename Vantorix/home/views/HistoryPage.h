#pragma once
// The History page's widget: it paints its model (the header with the search,
// the device menu and Refresh; the application chips; the day sections of
// rows, or the loading, error and empty states) and asks before a delete.

#include "home/views/HistoryRow.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class AppIconLookup;
class DesktopListCard;
class FilterChip;
class HeaderIconButton;
class HistoryPageModel;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SearchIconField;
class SiteFavicon;

class HistoryPage : public QWidget {
    Q_OBJECT
public:
    HistoryPage(HistoryPageModel &model, AppIconLookup &icons, SiteFavicon *favicons, QWidget *parent = nullptr);
    ~HistoryPage() override;

    HistoryPageModel &model() { return m_model; }
    QList<HistoryRow *> rows() const;
    QList<FilterChip *> chips() const;
    QToolButton *deviceMenu() const { return m_device; }
    HeaderIconButton *refreshButton() const { return m_refresh; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QMessageBox *deleteQuestion() const { return m_question; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    void scheduleRebuild();
    QWidget *stateView();
    void askDelete();

    HistoryPageModel &m_model;
    AppIconLookup &m_icons;
    SiteFavicon *m_favicons;
    QLabel *m_subtitle;
    SearchIconField *m_search;
    QToolButton *m_device;
    HeaderIconButton *m_refresh;
    QWidget *m_chipRow;
    QScrollArea *m_scroll;
    QHash<QString, HistoryRow::WordState> m_wordStates;
    QPointer<QMessageBox> m_question;
    bool m_rebuildQueued = false;
};
