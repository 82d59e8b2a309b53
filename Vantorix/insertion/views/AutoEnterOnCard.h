#pragma once
// The content of the card shown when Auto Enter was just turned on for a
// destination: "Auto Enter on for <destination>", a Limit button that opens
// the word-limit editor in place, and Undo.

#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class WordLimitEditorModel;

class AutoEnterOnCard : public QWidget {
    Q_OBJECT
public:
    AutoEnterOnCard(AppSettings &settings, const QString &destination, const std::optional<QString> &limitKey,
                    std::function<void()> undo, QWidget *parent = nullptr);

    bool isEditing() const { return m_editing; }
    // Limit: keeps a stored limit, else stores up to 15 words; shows the editor.
    void startLimit();
    void runUndo();

private:
    void rebuild();

    AppSettings &m_settings;
    QString m_destination;
    std::optional<QString> m_limitKey;
    std::function<void()> m_undo;
    WordLimitEditorModel *m_model = nullptr;
    bool m_editing = false;
};
