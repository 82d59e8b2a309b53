// Dictation into browsers in the real program on a private desktop: a page's
// rich-text field (contenteditable) and the address bar, in Chromium and in
// Firefox; three spoken takes after "Start.", each read back whole, once.

#include "ApplicationFieldsRig.h"

class BrowserFieldsOnDesktop : public ApplicationFieldsRig {
    Q_OBJECT

private Q_SLOTS:
    void threeTakesIntoChromiumRichText()
    {
        QTemporaryDir profile;
        // A page with one rich-text field, focused, and a plain field beside it.
        const QString page = profile.filePath(QStringLiteral("page.html"));
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<!doctype html><html><body><div id=\"note\" contenteditable=\"true\" "
                "style=\"width:600px;height:200px;border:1px solid\"></div><input id=\"other\">"
                "<script>document.getElementById('note').focus();</script></body></html>");
        f.close();
        Application chromium{QStringLiteral("chromium"),
                             chromiumArguments(profile, QUrl::fromLocalFile(page).toString()),
                             focusedOfRole(QStringLiteral("section"))};
        // The space that joins a take to the text before it is a plain one
        // (read as it stands, no no-break space taken for a space).
        threeTakes(chromium);
    }

    void threeTakesIntoChromiumAddressBar()
    {
        QTemporaryDir profile;
        const QString page = profile.filePath(QStringLiteral("page.html"));
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<!doctype html><html><body><div id=\"note\" contenteditable=\"true\" "
                "style=\"width:600px;height:200px;border:1px solid\">Page text</div>"
                "<script>document.getElementById('note').focus();</script></body></html>");
        f.close();
        const auto addressBar = [](const QJsonObject &e) {
            return e.value(QLatin1String("role")).toString() == QLatin1String("entry") && has(e, "focused");
        };
        // Ctrl+L once the page's field has the focus: Chromium leaves the
        // focused state on that field while the address bar has the keys.
        const auto intoAddressBar = [] { desktop::run(QStringLiteral("xdotool"), {"key", "ctrl+l"}); };
        Application chromium{QStringLiteral("chromium"),
                             chromiumArguments(profile, QUrl::fromLocalFile(page).toString()), addressBar,
                             focusedOfRole(QStringLiteral("section")), intoAddressBar};
        threeTakes(chromium);
    }

    void threeTakesIntoFirefoxRichText()
    {
        QTemporaryDir profile;
        Application firefox{QStringLiteral("firefox-esr"), firefoxArguments(profile, richTextPage(profile, QString())),
                            focusedOfRole(QStringLiteral("section"))};
        firefox.richText = true;
        threeTakes(firefox);
    }

    void threeTakesIntoFirefoxAddressBar()
    {
        QTemporaryDir profile;
        const auto addressBar = [](const QJsonObject &e) {
            return e.value(QLatin1String("role")).toString() == QLatin1String("combo box") && has(e, "focused");
        };
        const auto intoAddressBar = [] { desktop::run(QStringLiteral("xdotool"), {"key", "ctrl+l"}); };
        Application firefox{QStringLiteral("firefox-esr"),
                            firefoxArguments(profile, richTextPage(profile, QStringLiteral("Page text"))), addressBar,
                            focusedOfRole(QStringLiteral("section")), intoAddressBar};
        threeTakes(firefox);
    }
};

VANTORIX_TEST(BrowserFieldsOnDesktop)
#include "tst_BrowserFieldsOnDesktop.moc"
