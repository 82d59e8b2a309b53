#pragma once
// A settings row with a title and a menu-style picker of options given as
// (code, display name) pairs: the picker shows the names and reports the
// chosen code. An option that cannot run on this computer is greyed with a
// short text ("Kokoro (local) — Not available on this computer"); its reason
// is its tooltip, and stands whole on a wrapped line under the row while it
// is the chosen one.

#include <QHash>
#include <QList>
#include <QPair>
#include <QWidget>

class QComboBox;
class QLabel;

class SettingsPickerRowWithLabels : public QWidget {
    Q_OBJECT
public:
    using Option = QPair<QString, QString>;

    SettingsPickerRowWithLabels(const QString &title, QList<Option> options, const QString &selection,
                                QWidget *parent = nullptr);

    QString title() const;
    QString selection() const;
    QString selectionName() const;
    // Shows another code (no signal).
    void setSelection(const QString &code);
    QList<Option> options() const { return m_options; }
    // Greys out an option: it stays listed and cannot be chosen.
    void setOptionEnabled(const QString &code, bool enabled);
    // Greys the option out and says why it cannot be chosen on this computer.
    void setOptionUnavailable(const QString &code, const QString &reason);
    // The line under the row: why the chosen option cannot run here (hidden otherwise).
    QLabel *reasonLine() const { return m_reason; }
    bool isOptionEnabled(const QString &code) const;
    QComboBox *picker() const { return m_picker; }

Q_SIGNALS:
    void selectionChosen(const QString &code);

private:
    void showReason();

    QList<Option> m_options;
    QLabel *m_title;
    QComboBox *m_picker;
    QLabel *m_reason;
    QHash<QString, QString> m_unavailable; // code, reason
};
