#pragma once
// What the dictation languages editor shows and does: the chosen languages
// (the view model's list; empty means any language), the add menu (the
// system's languages first, then the rest by name), and the two shortcuts
// "Use system languages (…)" and "Detect any language". Every change assigns
// a whole new list to the preferences, which store it and derive the selected
// language.

#include "transcription/DictationLanguages.h"

#include <QObject>
#include <QStringList>
#include <functional>

class DictationPreferences;

class DictationLanguagesEditorModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLanguages = 6;

    // systemLanguageTags: the system's preferred languages followed by those
    // of the keyboard layouts, as tags ("en-GB", "de_CH" …), read on refresh.
    DictationLanguagesEditorModel(DictationPreferences &preferences, std::function<QStringList()> systemLanguageTags,
                                  QObject *parent = nullptr);

    QStringList languages() const;
    QStringList systemLanguages() const { return m_systemLanguages; }
    QString subtitle() const;
    bool canAdd() const { return languages().size() < kMaxLanguages; }
    // The languages the add menu offers, in its order.
    QList<DictationLanguage> addableLanguages() const;
    QString chipName(const QString &code) const { return dictationLanguageName(code); }
    bool showsSystemLanguagesButton() const;
    QString systemLanguagesButtonTitle() const;
    bool showsDetectAnyButton() const { return !languages().isEmpty(); }

    void add(const QString &code);
    void remove(const QString &code);
    void useSystemLanguages();
    void detectAnyLanguage();
    // Reads the system's languages again (each time the editor comes on screen).
    void refreshSystemLanguages();

Q_SIGNALS:
    void changed();

private:
    DictationPreferences &m_preferences;
    std::function<QStringList()> m_systemLanguageTags;
    QStringList m_systemLanguages;
};
