#pragma once
// Runs every QtTest class registered in one test executable.
//
//   VANTORIX_TEST(MyTest)   // in the test's .cpp, after the class
//
// Command line: tst_x [ClassName ...] [-- QtTest options]
// Before any test runs, the XDG folders point into a fresh temporary folder, so
// no test reads or writes the user's real files.
//
// Skip inside test functions, never in initTestCase(): with Qt 6.4 a skip there
// leaves every later class of the same executable running nothing.

#include <QObject>
#include <functional>
#include <vector>

namespace testsupport {

using Factory = std::function<QObject *()>;

struct Entry {
    const char *name;
    Factory make;
};

std::vector<Entry> &registry();

struct Registrar {
    Registrar(const char *name, Factory make) { registry().push_back({name, std::move(make)}); }
};

int runCore(int argc, char **argv);
int runGui(int argc, char **argv);

// The temporary root made for this run (holds data/, state/, cache/, config/).
QString sandboxRoot();

} // namespace testsupport

#define VANTORIX_TEST(Class)                                                                                           \
    static testsupport::Registrar vantorixTestRegistrar_##Class(#Class, [] { return new Class; });
