#pragma once

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace dorvik::test {

// What a save dialog offered before it was answered.
struct OfferedFile {
    QString name;      // the file name it suggested
    QString directory; // where it started
};

// Answers the save dialog that the next modal step opens with the path, and notes what it
// offered first.
inline void answerSaveDialog(const QString& path, OfferedFile& offered) {
    QTimer::singleShot(0, [path, &offered] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog) << "no save dialog";
        offered = {dialog->findChild<QLineEdit*>("fileNameEdit")->text(), QDir(dialog->directory()).absolutePath()};
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

} // namespace dorvik::test
