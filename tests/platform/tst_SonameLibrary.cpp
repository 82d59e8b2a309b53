#include "support/TestRunner.h"

#include "platform/desktop/linux/AtspiLibrary.h"
#include "platform/linux/GObjectLibrary.h"
#include "platform/linux/GioLibrary.h"
#include "platform/linux/PulseLibrary.h"
#include "platform/linux/SecretLibrary.h"
#include "platform/linux/SndfileLibrary.h"
#include "platform/linux/SonameLibrary.h"
#include "platform/linux/SpeexdspLibrary.h"

#include <QTest>

namespace {

// What one load of a library's table gave: how many of its functions were
// found, of how many.
struct TableLoad {
    bool loaded = false;
    QString error;
    int found = 0;
    int listed = 0;
};

template<typename Functions>
TableLoad tableLoad(const Functions &f, void (*each)(const Functions &, TableLoad &))
{
    TableLoad t{f.loaded, f.error};
    each(f, t);
    return t;
}

#define VANTORIX_TEST_COUNT(name)                                                                                      \
    ++t.listed;                                                                                                        \
    t.found += f.name ? 1 : 0;

TableLoad libraryLoad(const QString &library, const char *soname)
{
    if (library == QLatin1String("sndfile"))
        return tableLoad<sndfilelibrary::Functions>(
            soname ? sndfilelibrary::load(soname) : sndfilelibrary::functions(),
            [](const sndfilelibrary::Functions &f, TableLoad &t) { VANTORIX_SNDFILE_FUNCTIONS(VANTORIX_TEST_COUNT) });
    if (library == QLatin1String("speexdsp"))
        return tableLoad<speexdsplibrary::Functions>(
            soname ? speexdsplibrary::load(soname) : speexdsplibrary::functions(),
            [](const speexdsplibrary::Functions &f, TableLoad &t) { VANTORIX_SPEEXDSP_FUNCTIONS(VANTORIX_TEST_COUNT) });
    if (library == QLatin1String("atspi"))
        return tableLoad<atspilibrary::Functions>(
            soname ? atspilibrary::load(soname) : atspilibrary::functions(),
            [](const atspilibrary::Functions &f, TableLoad &t) { VANTORIX_ATSPI_FUNCTIONS(VANTORIX_TEST_COUNT) });
    if (library == QLatin1String("secret"))
        return tableLoad<secretlibrary::Functions>(
            soname ? secretlibrary::load(soname) : secretlibrary::functions(),
            [](const secretlibrary::Functions &f, TableLoad &t) { VANTORIX_SECRET_FUNCTIONS(VANTORIX_TEST_COUNT) });
    if (library == QLatin1String("gio"))
        return tableLoad<giolibrary::Functions>(
            soname ? giolibrary::load(soname) : giolibrary::functions(),
            [](const giolibrary::Functions &f, TableLoad &t) { VANTORIX_GIO_FUNCTIONS(VANTORIX_TEST_COUNT) });
    if (library == QLatin1String("gobject"))
        return tableLoad<gobjectlibrary::Functions>(
            soname ? gobjectlibrary::load(soname) : gobjectlibrary::functions(),
            [](const gobjectlibrary::Functions &f, TableLoad &t) { VANTORIX_GOBJECT_FUNCTIONS(VANTORIX_TEST_COUNT) });
    return tableLoad<pulselibrary::Functions>(
        soname ? pulselibrary::load(soname) : pulselibrary::functions(),
        [](const pulselibrary::Functions &f, TableLoad &t) { VANTORIX_PULSE_FUNCTIONS(VANTORIX_TEST_COUNT) });
}

#undef VANTORIX_TEST_COUNT

} // namespace

class SonameLibraryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The program's own load of each library opened by name has every function it
    // lists; a library that is not there leaves none of them, and its error
    // names the library in the words a caller passes on to the user, with
    // the loader's reason.
    void libraries_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("what");
        QTest::newRow("libsndfile") << "sndfile"
                                    << "the sound file library";
        QTest::newRow("speexdsp") << "speexdsp"
                                  << "the resampling library";
        QTest::newRow("libpulse") << "pulse"
                                  << "the sound server's client library";
        QTest::newRow("libsecret") << "secret"
                                   << "the keyring's client library";
        QTest::newRow("GIO") << "gio"
                             << "the desktop integration library (GIO)";
        QTest::newRow("GLib objects") << "gobject"
                                      << "the GLib object library";
        QTest::newRow("libatspi") << "atspi"
                                  << "the accessibility library";
    }
    void libraries()
    {
        QFETCH(QString, library);
        QFETCH(QString, what);
        const TableLoad program = libraryLoad(library, nullptr);
        QVERIFY2(program.loaded, qPrintable(program.error));
        QVERIFY(program.error.isEmpty());
        QVERIFY(program.listed > 0);
        QCOMPARE(program.found, program.listed);

        const TableLoad missing = libraryLoad(library, "libvantorix-no-such-library.so.0");
        QVERIFY(!missing.loaded);
        QCOMPARE(missing.found, 0);
        QCOMPARE(missing.error,
                 what
                     + QStringLiteral(" could not be loaded: libvantorix-no-such-library.so.0: cannot "
                                      "open shared object file: No such file or directory"));
    }

    // A library that loads but lacks a function is not complete, and says
    // which function it lacks; a function found after it changes nothing.
    void aMissingFunctionIsNamed()
    {
        SonameLibrary library("libspeexdsp.so.1", QStringLiteral("the resampling library"));
        decltype(&::speex_resampler_init) init = nullptr;
        library.resolve(init, "speex_resampler_init");
        QVERIFY(init);
        QVERIFY(library.complete());
        QVERIFY(library.error().isEmpty());
        void (*absent)() = reinterpret_cast<void (*)()>(1);
        library.resolve(absent, "speex_resampler_no_such_function");
        QVERIFY(!absent);
        decltype(&::speex_resampler_destroy) destroy = nullptr;
        library.resolve(destroy, "speex_resampler_destroy");
        QVERIFY(destroy);
        QVERIFY(!library.complete());
        QCOMPARE(library.error(),
                 QStringLiteral("the resampling library lacks a function this program needs "
                                "(speex_resampler_no_such_function)"));
    }
};

VANTORIX_TEST(SonameLibraryTest)
#include "tst_SonameLibrary.moc"
