#include "support/runtests.h"

#include <QApplication>

// Widgets need an application object.
int main(int argc, char** argv) { return dorvik::test::runTests<QApplication>(argc, argv); }
