#include "shell/StatusMenuModel.h"

#include "shell/PopoverRules.h"
#include "hotkeys/InspectorHotkey.h"
#include "meetings/core/MeetingLabels.h"
#include "foundation/TranscriptionEngines.h"

#include "pipeline/ContentViewModel.h"
#include "pipeline/TranscriptionPrompt.h"
#include "transcription/DictationLanguages.h"

namespace statusmenu {

namespace {

using Row = StatusMenuRow;
using Kind = StatusMenuRow::Kind;

Row action(const QString &title, const QString &icon, std::function<void()> fn, bool checked = false)
{
    Row r;
    r.kind = Kind::Action;
    r.title = title;
    r.icon = icon;
    r.action = std::move(fn);
    r.checked = checked;
    return r;
}

Row languagesRow(const StatusMenuState &s, const StatusMenuHandlers &h)
{
    const QStringList current = s.dictationLanguages;
    Row row;
    row.kind = Kind::Submenu;
    row.title = QStringLiteral("Languages");
    row.value = dictationLanguagesSummary(current);
    row.icon = QStringLiteral("globe");
    auto set = h.setDictationLanguages;
    row.children << action(
        QStringLiteral("Auto-detect"), {},
        [set] {
            if (set)
                set({});
        },
        current.isEmpty());
    row.children << Row::separator();
    for (const QString &code : popoverrules::menuLanguageCandidates(current, s.userLanguages)) {
        row.children << action(
            dictationLanguageName(code), {},
            [set, current, code] {
                const QStringList next = popoverrules::toggleLanguage(current, code);
                if (set && next != current)
                    set(next);
            },
            current.contains(code));
    }
    return row;
}

Row translationRow(const StatusMenuState &s, const StatusMenuHandlers &h)
{
    QString value = QStringLiteral("Off");
    if (s.translationEnabled) {
        value = s.translationLanguage;
        for (const auto &l : translationLanguages())
            if (l.first == s.translationLanguage)
                value = l.second;
    }
    Row row;
    row.kind = Kind::Submenu;
    row.title = QStringLiteral("Translation");
    row.value = value;
    row.icon = QStringLiteral("character.bubble");
    auto set = h.setTranslation;
    const QString current = s.translationLanguage;
    row.children << action(
        QStringLiteral("Off"), {},
        [set, current] {
            if (set)
                set(false, current);
        },
        !s.translationEnabled);
    row.children << Row::separator();
    for (const auto &l : translationLanguages()) {
        const QString code = l.first;
        row.children << action(
            l.second, {},
            [set, code] {
                if (set)
                    set(true, code);
            },
            s.translationEnabled && code == s.translationLanguage);
    }
    return row;
}

} // namespace

QString modelValue(const StatusMenuState &s)
{
    for (const auto &m : s.models)
        if (m.code == s.selectedModel)
            return m.title;
    return s.selectedModel;
}

QList<StatusMenuRow> build(const StatusMenuState &s, const StatusMenuActions &a, const StatusMenuHandlers &h)
{
    QList<Row> rows;
    Row header;
    header.kind = Kind::Header;
    header.title = QStringLiteral("Vantorix");
    rows << header;
    if (s.signedIn) {
        if (!s.accessibilityTrusted) {
            Row r = action(QString::fromUtf8("Accessibility Required — Open Settings…"),
                           QStringLiteral("exclamationmark.triangle.fill"), h.openAccessibilityHelp);
            r.tint = QStringLiteral("orange");
            r.tooltip = QStringLiteral("Needed to paste transcriptions");
            rows << r;
        }
        if (s.callSeconds) {
            rows << Row::separator();
            Row r = action(
                QStringLiteral("Stop Recording the Call (%1)").arg(meetinglabels::formatCallDuration(*s.callSeconds)),
                QStringLiteral("stop.circle.fill"), h.stopCallRecording);
            r.tint = QStringLiteral("red");
            r.tooltip = QString::fromUtf8("Vantorix doesn’t tell the others the call is recorded. Let them know.");
            rows << r;
        }
        rows << Row::separator();
        // The transcription settings
        Row model;
        model.kind = Kind::Submenu;
        model.title = QStringLiteral("Model");
        model.value = modelValue(s);
        model.icon = QStringLiteral("cpu");
        for (const auto &m : s.models) {
            const QString code = m.code;
            auto select = h.selectModel;
            Row r = action(
                m.title, {},
                [select, code] {
                    if (select)
                        select(code);
                },
                m.code == s.selectedModel);
            r.representedCode = m.code;
            r.tooltip = m.description;
            model.children << r;
        }
        model.children << Row::separator();
        model.children << action(QString::fromUtf8("Add OpenRouter model…"), {}, h.showAddModelWindow);
        rows << model;
        Row slider;
        slider.kind = Kind::ModelSlider;
        slider.value = s.selectedModel;
        rows << slider;
        Row engine;
        engine.kind = Kind::Submenu;
        engine.title = QStringLiteral("Transcription");
        engine.value = s.engine;
        engine.icon = QStringLiteral("waveform");
        for (const auto &e : transcriptionengines::all()) {
            if (e.first == s.engine)
                engine.value = e.second;
            const QString value = e.first;
            if (const QString reason = s.enginesUnavailable.value(value); !reason.isEmpty()) {
                // Shown with its reason, never chosen from here.
                Row r = action(transcriptionengines::notAvailableTitle(e.second, reason), {}, {}, e.first == s.engine);
                r.enabled = false;
                r.tooltip = transcriptionengines::notAvailableNote(reason);
                engine.children << r;
                continue;
            }
            auto setEngine = h.setEngine;
            engine.children << action(
                e.second, {},
                [setEngine, value] {
                    if (setEngine)
                        setEngine(value);
                },
                e.first == s.engine);
        }
        rows << engine;
        rows << languagesRow(s, h);
        rows << translationRow(s, h);
        rows << Row::separator();
    } else {
        rows << Row::separator();
        rows << action(QString::fromUtf8("Sign In…"), QStringLiteral("person.crop.circle.badge.checkmark"), a.openApp);
    }
    if (s.signedIn && s.serviceUnreachable) {
        Row r = action(QString::fromUtf8("Service unreachable — dictations are kept"),
                       QStringLiteral("exclamationmark.triangle.fill"), {});
        r.tint = QStringLiteral("orange");
        r.enabled = false;
        r.tooltip = QStringLiteral("Vantorix cannot reach the transcription service. Takes are kept and sent when it "
                                   "is back.");
        rows << r;
    }
    if (s.unsentCount > 0) {
        Row r = action(QStringLiteral("Send unsent dictations (%1)").arg(s.unsentCount),
                       QStringLiteral("arrow.clockwise.icloud"), h.retryUnsent);
        r.tooltip = QStringLiteral("Dictations the server didn't answer. The text goes to your clipboard.");
        rows << r;
    }
    rows << action(QStringLiteral("Command Mode (hands-free)"), QStringLiteral("mic.badge.plus"), a.toggleCommandMode,
                   s.commandModeActive);
    rows << action(QString::fromUtf8("Voice Agent (“agent …”)"), QStringLiteral("sparkles"), a.toggleAgent,
                   s.agentEnabled);
    rows << action(QStringLiteral("What can I say here?"), QStringLiteral("list.bullet.rectangle"), a.showActionsPanel);
    Row inspector = action(QStringLiteral("Hover Inspector"), QStringLiteral("scope"), a.toggleHoverInspector);
    // Its key works in every application, not only in this menu.
    inspector.globalKey = InspectorHotkey::displayText();
    rows << inspector;
    rows << Row::separator();
    if (s.signedIn) {
        rows << action(QStringLiteral("Open App"), QStringLiteral("macwindow"), a.openApp);
        if (s.showChatHub)
            rows << action(QStringLiteral("Chat Hub"), QStringLiteral("bubble.left.and.bubble.right"), a.openChatHub);
        rows << action(QString::fromUtf8("Vantorix Panel…"), QStringLiteral("rectangle.on.rectangle"), a.openPanel);
        rows << Row::separator();
    }
    Row updates = action(QString::fromUtf8("Check for Updates…"), QStringLiteral("arrow.down.circle"),
                         a.checkForUpdates);
    if (s.updatesOffReason) {
        updates.enabled = false;
        updates.tooltip = *s.updatesOffReason;
    }
    rows << updates;
    rows << action(QStringLiteral("Restart"), QStringLiteral("arrow.clockwise"), a.restart);
    Row quit = action(QStringLiteral("Quit Vantorix"), QStringLiteral("power"), a.quit);
    quit.key = QStringLiteral("q");
    rows << quit;
    Row version;
    version.kind = Kind::Version;
    version.title = QStringLiteral("Version ") + s.version;
    version.enabled = false;
    rows << version;
    return rows;
}

QStringList titles(const QList<StatusMenuRow> &rows)
{
    QStringList out;
    for (const auto &r : rows) {
        switch (r.kind) {
        case Kind::Separator:
            out << QStringLiteral("---");
            break;
        case Kind::Header:
            out << QStringLiteral("[header]");
            break;
        case Kind::ModelSlider:
            out << QStringLiteral("[model slider]");
            break;
        case Kind::Submenu:
            out << r.title + QLatin1Char('\t') + r.value;
            break;
        default:
            out << r.title;
            break;
        }
    }
    return out;
}

} // namespace statusmenu
