#include "support/runtests.h"

#include <QGuiApplication>

// For tests that paint and measure but show no widgets and need no server: fonts and images
// need a GUI application.
int main(int argc, char** argv) { return dorvik::test::runTests<QGuiApplication>(argc, argv); }
