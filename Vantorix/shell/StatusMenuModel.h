#pragma once
// The status menu as data: every row with its title, symbol, check mark, key,
// tooltip and action, built anew at each opening from the state at that
// moment. The views turn it into a QMenu; tests read it directly.

#include "shell/StatusMenuActions.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct StatusMenuRow {
    enum class Kind { Header, Separator, Action, Submenu, ModelSlider, Version };
    Kind kind = Kind::Action;
    QString title;
    QString value; // the greyed right column of a settings row
    QString icon; // symbol name
    QString tint; // "orange", "red" or empty
    bool checked = false;
    bool enabled = true;
    QString key; // used with Ctrl, while the menu is open
    QString globalKey; // a system-wide key of the same action, shown in the key column ("Super+Shift+I")
    QString tooltip;
    QString representedCode; // model rows: the model code
    std::function<void()> action;
    QList<StatusMenuRow> children;

    static StatusMenuRow separator()
    {
        StatusMenuRow row;
        row.kind = Kind::Separator;
        return row;
    }
};

struct StatusMenuState {
    bool signedIn = false;
    bool accessibilityTrusted = true;
    std::optional<double> callSeconds;
    int unsentCount = 0;
    // Signed in, and the transcription service cannot be reached now.
    bool serviceUnreachable = false;
    bool commandModeActive = false;
    bool agentEnabled = true;
    bool showChatHub = false;
    QString version;
    // Why updates cannot run here (a build tree …); unset: they can.
    std::optional<QString> updatesOffReason;
    // The transcription section
    struct Model {
        QString code;
        QString title;
        QString description;
    };
    QList<Model> models;
    QString selectedModel;
    QString engine;
    // Engines that cannot run on this computer (by stored code) and why: their
    // rows are greyed with the reason and cannot be chosen.
    QHash<QString, QString> enginesUnavailable;
    QStringList dictationLanguages;
    QStringList userLanguages;
    bool translationEnabled = false;
    QString translationLanguage;
};

// What the menu's own rows do beyond the delegate's actions.
struct StatusMenuHandlers {
    std::function<void()> openAccessibilityHelp;
    std::function<void()> stopCallRecording;
    std::function<void()> retryUnsent;
    std::function<void(const QString &code)> selectModel;
    std::function<void()> showAddModelWindow;
    std::function<void(const QString &engine)> setEngine;
    std::function<void(const QStringList &languages)> setDictationLanguages;
    std::function<void(bool enabled, const QString &language)> setTranslation;
};

namespace statusmenu {

QList<StatusMenuRow> build(const StatusMenuState &state, const StatusMenuActions &actions,
                           const StatusMenuHandlers &handlers);

// The "Model" row's value: the title of the selected model, or its raw code.
QString modelValue(const StatusMenuState &state);

// Flattened titles (submenus as "Parent > Child"), for tests and logs.
QStringList titles(const QList<StatusMenuRow> &rows);

} // namespace statusmenu
