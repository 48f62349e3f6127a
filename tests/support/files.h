#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace dorvik::test {

// A file's whole content; empty when it cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The text of a PDF as pdftotext reads it, laid out as on the page.
inline QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The QR codes zbarimg (Debian's zbar-tools) reads on the pages of a PDF, rendered by
// pdftoppm at 150 dpi, one text each.
inline QStringList qrCodesInPdf(const QString& path) {
    const QString prefix = path + "-page";
    QProcess render;
    render.start("pdftoppm", {"-r", "150", "-png", path, prefix});
    render.waitForFinished();
    QStringList pages;
    for (int n = 1; QFile::exists(QString("%1-%2.png").arg(prefix).arg(n)); ++n) pages << QString("%1-%2.png").arg(prefix).arg(n);
    if (pages.isEmpty()) {
        ADD_FAILURE() << "pdftoppm made no page of " << path.toStdString();
        return {};
    }
    QProcess scan;
    scan.start("zbarimg", QStringList{"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable"} + pages);
    if (!scan.waitForFinished() || scan.error() == QProcess::FailedToStart) {
        ADD_FAILURE() << "zbarimg did not run; scripts/install-deps installs zbar-tools";
        return {};
    }
    for (const QString& page : pages) QFile::remove(page);
    return QString::fromUtf8(scan.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace dorvik::test
