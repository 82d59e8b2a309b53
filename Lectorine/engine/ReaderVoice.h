#pragma once
// A reading voice: one of the catalogue's sixteen neural voices, stored as
// "ms:" followed by its name.

#include <QString>

#include <optional>

class ReaderVoice {
public:
    // Only a catalogue name; see fromId() for the stored form.
    static std::optional<ReaderVoice> named(const QString &name);
    // "ms:" and a catalogue name, exactly; anything else is no voice.
    static std::optional<ReaderVoice> fromId(const QString &id);

    QString name() const { return m_name; }
    QString id() const;
    QString language() const; // "en"
    QString locale() const; // "en-US"
    QString title() const; // "Ava · English (US)"

    bool operator==(const ReaderVoice &) const = default;

private:
    explicit ReaderVoice(QString name) : m_name(std::move(name)) {}
    QString m_name;
};
