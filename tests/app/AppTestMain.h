#pragma once
// main() of the application's widget tests: the program's own application
// object, set up as at start-up. Closing a window must not end the tests.
#include "TPlauderwolkeApplication.h"

#include <QCoreApplication>
#include <QTest>

// The program's application object that main() below made.
inline TPlauderwolkeApplication* application()
{
    return static_cast<TPlauderwolkeApplication*>(QCoreApplication::instance());
}

#define PLAUDERWOLKE_APP_TEST_MAIN(TestClass)                 \
    int main(int argc, char** argv)                           \
    {                                                         \
        TPlauderwolkeApplication application(argc, argv);     \
        application.Initialize();                             \
        application.setQuitOnLastWindowClosed(false);         \
        TestClass test;                                       \
        return QTest::qExec(&test, argc, argv);               \
    }
