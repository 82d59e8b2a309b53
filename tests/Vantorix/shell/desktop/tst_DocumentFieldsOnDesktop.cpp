// Dictation into a LibreOffice Writer document and into GTK 3 text views
// inside a panel that keeps the focused state and of a toolkit that takes
// half of what it is given (gtk_field_fixtures.py), in the real program on a
// private desktop: three spoken takes after "Start.", each read back whole.

#include "ApplicationFieldsRig.h"

class DocumentFieldsOnDesktop : public ApplicationFieldsRig {
    Q_OBJECT

private Q_SLOTS:
    void threeTakesIntoAWriterDocument()
    {
        QTemporaryDir profile;
        Application writer{QStringLiteral("lowriter"),
                           {QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString()},
                           focusedOfRole(QStringLiteral("paragraph"))};
        // Its window belongs to soffice.bin, started by the script.
        writer.windowTitle = QStringLiteral("LibreOffice Writer");
        // The toolkit of a GNOME desktop (the plain X11 one has no accessibility).
        writer.environment = {QStringLiteral("SAL_USE_VCLPLUGIN=gtk3")};
        threeTakes(writer);
    }

    void threeTakesIntoAFieldInsideAFocusedPanel()
    {
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gtk', '3.0')")})
            != 0)
            QSKIP("needs Python's GTK 3 (python3-gi, gir1.2-gtk-3.0)");
        threeTakes({QStringLiteral("/usr/bin/python3"),
                    {source(QStringLiteral("gtk_field_fixtures.py")), QStringLiteral("panel")},
                    focusedOfRole(QStringLiteral("text"))});
    }

    // A window that announces a panel as focused after its field's caret
    // moves: the text goes to the field that still says it is focused.
    void threeTakesIntoAFieldBesideAPanelAnnouncedLast()
    {
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gtk', '3.0')")})
            != 0)
            QSKIP("needs Python's GTK 3 (python3-gi, gir1.2-gtk-3.0)");
        threeTakes({QStringLiteral("/usr/bin/python3"),
                    {source(QStringLiteral("gtk_field_fixtures.py")), QStringLiteral("beside")},
                    focusedOfRole(QStringLiteral("text"))});
    }

    // A toolkit that takes less than the text it is given over the bus: what
    // it took is taken out again and the whole text goes by the paste keys.

    void threeTakesIntoAFieldThatTakesHalf()
    {
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gtk', '3.0')")})
            != 0)
            QSKIP("needs Python's GTK 3 (python3-gi, gir1.2-gtk-3.0)");
        threeTakes({QStringLiteral("/usr/bin/python3"),
                    {source(QStringLiteral("gtk_field_fixtures.py")), QStringLiteral("short")},
                    focusedOfRole(QStringLiteral("text"))});
    }
};

VANTORIX_TEST(DocumentFieldsOnDesktop)
#include "tst_DocumentFieldsOnDesktop.moc"
