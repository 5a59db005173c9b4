// Every test program runs inside a Qt application object, so that timers,
// signals across threads and network replies work as in Tesk itself. Programs
// that draw text get a GUI application on the offscreen platform.

#include <gtest/gtest.h>

#if defined(TESK_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(TESK_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
#ifdef TESK_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef TESK_TEST_OFFSCREEN_CONFIG
    // The screens the program sees, named and sized as real displays are.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TESK_TEST_OFFSCREEN_CONFIG);
#endif
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
