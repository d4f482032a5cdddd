#pragma once

#include <QCoreApplication>

namespace sw::testing {

// The one Qt application object of a test program, made on first use.
inline QCoreApplication& testApplication() {
    static int argc = 1;
    static char name[] = "desktop_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

}  // namespace sw::testing
