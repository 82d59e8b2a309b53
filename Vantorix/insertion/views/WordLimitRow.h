#pragma once
// "Sends any length  [Limit]" for one Auto Enter destination; once Limit was
// pressed (or while a limit is stored) "Sends up to ‹15› words". The editor
// stays once shown, also when the user steps the limit off.

#include <QWidget>

class AppSettings;
class QHBoxLayout;
class WordLimitEditorModel;

class WordLimitRow : public QWidget {
    Q_OBJECT
public:
    WordLimitRow(AppSettings &settings, const QString &key, QWidget *parent = nullptr);

    bool isEditing() const { return m_editing; }
    WordLimitEditorModel &model() const { return *m_model; }
    // Limit: stores up to 15 words unless a limit exists, and shows the editor.
    void startLimit();

private:
    void rebuild();

    AppSettings &m_settings;
    WordLimitEditorModel *m_model;
    QHBoxLayout *m_layout;
    bool m_editing = false;
    bool m_showsEditor = false;
};
