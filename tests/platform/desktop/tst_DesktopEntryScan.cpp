// The installed applications as the desktop lists them (GIO over a private
// XDG tree): the user's folder wins over the system's for one id, hidden
// entries and files not named ".desktop" are absent, an entry in a subfolder
// has its folder in its id, a missing folder changes nothing; a file is
// accepted as an application only when it parses as an application entry.

#include "support/TestRunner.h"

#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/desktop/linux/LinuxSystemControl.h"
#include "platform/desktop/KeySender.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeEntry(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text) == text.size();
}

QByteArray appEntry(const QByteArray &name, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

} // namespace

class DesktopEntryScanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Before GIO reads its folders (once per process).
        m_user = m_dir.filePath(QStringLiteral("user"));
        m_system = m_dir.filePath(QStringLiteral("system"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_user));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_system + QStringLiteral(":") + m_dir.filePath("missing")));
        QVERIFY(writeEntry(m_system + "/applications/shared.desktop", appEntry("System copy")));
        QVERIFY(writeEntry(m_user + "/applications/shared.desktop", appEntry("User copy")));
        QVERIFY(writeEntry(m_system + "/applications/hidden.desktop", appEntry("Hidden", "NoDisplay=true\n")));
        QVERIFY(writeEntry(m_system + "/applications/tool.DESKTOP", appEntry("Tool")));
        QVERIFY(writeEntry(m_system + "/applications/suite/editor.desktop", appEntry("Suite Editor")));
        QVERIFY(writeEntry(m_system + "/applications/notes.desktop", "just some notes\n"));
    }

    void theDesktopsListWithIds()
    {
        LinuxFrontmostApplication windows(QByteArrayLiteral(":987"));
        UnavailableKeySender keys;
        LinuxSystemControl system(windows, keys);
        QMap<QString, DesktopEntryApplication> byId;
        for (const DesktopEntryApplication &app : system.installedApplications())
            if (app.entryFile.startsWith(m_dir.path()))
                byId.insert(app.id, app);
        QCOMPARE(byId.keys(), (QStringList{"shared.desktop", "suite-editor.desktop"}));
        QCOMPARE(byId.value("shared.desktop").name, QStringLiteral("User copy"));
        QCOMPARE(byId.value("suite-editor.desktop").entryFile, m_system + "/applications/suite/editor.desktop");
    }

    void onlyAnApplicationEntryIsAccepted()
    {
        LinuxFrontmostApplication windows(QByteArrayLiteral(":987"));
        UnavailableKeySender keys;
        LinuxSystemControl system(windows, keys);
        const auto entry = system.applicationEntry(m_system + "/applications/suite/editor.desktop");
        QVERIFY(entry);
        QCOMPARE(entry->name, QStringLiteral("Suite Editor"));
        QVERIFY(!system.applicationEntry(m_system + "/applications/notes.desktop"));
        QVERIFY(!system.applicationEntry(m_dir.filePath("nothing-here.desktop")));
        QVERIFY(!system.applicationEntry(m_system + "/applications"));
    }

private:
    QTemporaryDir m_dir;
    QString m_user, m_system;
};

VANTORIX_TEST(DesktopEntryScanTest)
#include "tst_DesktopEntryScan.moc"
