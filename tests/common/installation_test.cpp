/*
 * Tests where the program looks for its settings file and its report templates. settingsCandidates
 * lists the places in order, and findSettings takes the first one that exists. templateFolders
 * derives, from the settings file's folder, where templates are looked up and saved. findTemplate
 * walks those folders, passing over a shop copy whose SHA-256 hash is listed for that name in the
 * shipped folder's shipped.sha256. A last test keeps that list in step with the templates in the
 * source folder.
 */
#include "common/installation.h"
#include "common/routines.h"
#include "support/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dorvik;
using namespace dorvik::common;

namespace {

TEST(SettingsPlacesTest, BesideTheProgramThenTheUsersThenTheSystemsTheFirstFoundCounts) {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    EXPECT_EQ(settingsCandidates(), QStringList({programFolder() + "velmo.ini", config + "/dorvik/velmo.ini",
                                                 "/etc/dorvik/velmo.ini"}));
    QTemporaryDir dir;
    const QStringList places{dir.filePath("program/velmo.ini"), dir.filePath("user/velmo.ini"), dir.filePath("etc/velmo.ini")};
    const struct {
        QList<int> present;
        int found;
    } cases[] = {{{}, 0}, {{2}, 2}, {{1, 2}, 1}, {{0, 1, 2}, 0}, {{0, 2}, 0}};
    for (const auto& c : cases) {
        for (const QString& p : places) QFile::remove(p);
        for (int i : c.present) {
            QDir().mkpath(QFileInfo(places[i]).absolutePath());
            test::writeAll(places[i], "[LogON]\n");
        }
        EXPECT_EQ(findSettings(places), places[c.found]) << c.found;
    }
}

class TemplatePlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(shipped);
        QDir().mkpath(shop);
        test::writeAll(shipped + "vyd1.fr3", "<ours now/>");
        test::writeAll(shipped + "fa1.fr3", "<ours/>");
        // Our template as an earlier version shipped it, and as this one does.
        test::writeAll(shipped + "shipped.sha256",
                       QCryptographicHash::hash("<ours earlier/>", QCryptographicHash::Sha256).toHex() + "  vyd1.fr3\n"
                       + QCryptographicHash::hash("<ours now/>", QCryptographicHash::Sha256).toHex() + "  vyd1.fr3\n");
    }
    QTemporaryDir dir;
    const QString shipped = dir.filePath("usr/share/dorvik/fr3/");
    const QString shop = dir.filePath("shop/fr3/");
    const QString user = dir.filePath("home/.config/dorvik/");
};

TEST_F(TemplatePlacesTest, TheShopsOwnWinsAndCopiesOfOursInItsFolderDoNot) {
    // A settings file in shop/ makes shop/fr3/ both the first lookup folder and the saving folder,
    // with the shipped folder looked at after it.
    const TemplateFolders folders = templateFolders(dir.filePath("shop/velmo.ini"), shipped, user);
    EXPECT_EQ(folders.lookup, QStringList({shop, shipped}));
    EXPECT_EQ(folders.saving, shop);
    EXPECT_EQ(findTemplate("vyd1.fr3", folders, shipped), shipped + "vyd1.fr3");
    EXPECT_EQ(findTemplate("none.fr3", folders, shipped), "");
    // What an older build copied into the program folder is ours, of this or an earlier version.
    for (const char* copy : {"<ours now/>", "<ours earlier/>"}) {
        // This content hashes to a line listed for vyd1.fr3, so the copy counts as shipped and the
        // shipped file is returned instead.
        test::writeAll(shop + "vyd1.fr3", copy);
        EXPECT_EQ(findTemplate("vyd1.fr3", folders, shipped), shipped + "vyd1.fr3") << copy;
    }
    test::writeAll(shop + "vyd1.fr3", "<the shop's/>");
    EXPECT_EQ(findTemplate("vyd1.fr3", folders, shipped), shop + "vyd1.fr3");
    // fa1.fr3 has no shop copy, so lookup falls through to the shipped folder.
    EXPECT_EQ(findTemplate("fa1.fr3", folders, shipped), shipped + "fa1.fr3");
}

TEST_F(TemplatePlacesTest, AShopFolderTheUserCannotWriteSavesIntoTheUsersFolderLookedAtFirst) {
    const QString system = dir.filePath("etc/dorvik/");
    QDir().mkpath(system);
    // Read and execute only, so templates cannot be saved beside this settings file. The test is
    // skipped for a user who can write it anyway.
    QFile::setPermissions(system, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    if (QFileInfo(system).isWritable()) GTEST_SKIP() << "this user writes everywhere";
    const TemplateFolders folders = templateFolders(system + "velmo.ini", shipped, user);
    EXPECT_EQ(folders.saving, user + "fr3/");
    EXPECT_EQ(folders.lookup, QStringList({user + "fr3/", system + "fr3/", shipped}));
    // Write permission is given back so the temporary folder can be removed.
    QFile::setPermissions(system, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

namespace {

// A program folder of an older build holds copies of our templates; they are told from a shop's
// own by this list, so every version we ship must be in it.
TEST(ShippedTemplatesTest, EveryVersionWeShipIsListed) {
    const QString folder = QStringLiteral(DORVIK_SOURCE_DIR "/fr3/");
    const QByteArray list = test::readAll(folder + "shipped.sha256");
    // Each line must read as sha256sum writes it: the hex hash, two spaces, then the bare file
    // name.
    for (const QString& name : QDir(folder).entryList({"*.fr3"})) {
        const QByteArray hash = QCryptographicHash::hash(test::readAll(folder + name), QCryptographicHash::Sha256).toHex();
        EXPECT_TRUE(list.contains(hash + "  " + name.toUtf8()))
            << name.toStdString() << " changed: add its line to fr3/shipped.sha256 (sha256sum fr3/" << name.toStdString()
            << " | sed 's| fr3/| |' >> fr3/shipped.sha256)";
    }
}

} // namespace
