#pragma once

#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace dorvik::test {

// The tests of one program under an application object of the kind they need, on the
// offscreen platform unless another is set. Settings and templates of the user running the
// tests stay out of them.
template <typename Application>
int runTests(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace dorvik::test
