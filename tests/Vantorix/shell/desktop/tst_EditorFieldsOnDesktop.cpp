// Dictation into GTK editors and entries from Debian in the real program on a
// private desktop: Mousepad (GTK 3), GNOME Text Editor (GTK 4), Geany
// (Scintilla) and a Zenity entry. "Start." is typed first, then three spoken takes; after each the
// field's own text is exactly what was typed and dictated: spaced, once,
// whole, accented and Cyrillic letters included.

#include "ApplicationFieldsRig.h"

class EditorFieldsOnDesktop : public ApplicationFieldsRig {
    Q_OBJECT

private Q_SLOTS:
    void threeTakesIntoAGtk3Editor()
    {
        QTemporaryDir files;
        threeTakes({QStringLiteral("mousepad"),
                    {files.filePath(QStringLiteral("note.txt"))},
                    focusedOfRole(QStringLiteral("text"))});
    }

    void threeTakesIntoAGtk4Editor()
    {
        QTemporaryDir files;
        threeTakes({QStringLiteral("gnome-text-editor"),
                    {QStringLiteral("--standalone"), files.filePath(QStringLiteral("note.txt"))},
                    focusedOfRole(QStringLiteral("text"))});
    }

    // Scintilla (Geany) keeps the caret where it was after text is set
    // through the accessibility bus: each take must still follow the last.
    void threeTakesIntoAScintillaEditor()
    {
        QTemporaryDir files;
        threeTakes({QStringLiteral("geany"),
                    {QStringLiteral("--new-instance"), QStringLiteral("--no-session"), QStringLiteral("--config"),
                     files.filePath(QStringLiteral("config")), files.filePath(QStringLiteral("note.txt"))},
                    [](const QJsonObject &e) { return has(e, "focused") && has(e, "editable"); }});
    }

    void threeTakesIntoAGtk3Entry()
    {
        threeTakes({QStringLiteral("zenity"),
                    {QStringLiteral("--entry"), QStringLiteral("--text=Note")},
                    focusedOfRole(QStringLiteral("text"))});
    }
};

VANTORIX_TEST(EditorFieldsOnDesktop)
#include "tst_EditorFieldsOnDesktop.moc"
