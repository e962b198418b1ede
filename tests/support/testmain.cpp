// Test entry point: a QApplication (offscreen unless told otherwise) around
// GoogleTest. QApplication takes the C library's locale from the environment,
// as the program does; a run meant for a decimal-comma locale stops when that
// locale is not installed, so that it cannot pass unnoticed under "C".
#include <QApplication>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace {

bool LocaleAsRequested() {
    const QByteArray wanted = qgetenv("QUARVEX_TEST_LOCALE");
    if (!wanted.startsWith("de_DE")) return true;
    const char* point = std::localeconv()->decimal_point;
    if (std::strcmp(point, ",") == 0) return true;
    std::fprintf(stderr, "locale %s is not installed (decimal point \"%s\"); run scripts/setup.sh\n",
                 wanted.constData(), point);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's settings and the results database of the user's data
    // folder are the test's own, never the user's.
    const QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    QApplication app(argc, argv);
    if (!LocaleAsRequested()) return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
