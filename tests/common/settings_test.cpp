/*
 * Tests three settings readers: the startup settings taken from an INI file, the general INI
 * reader and writer, and the per-form state store. The tests built on IniTest write raw bytes to
 * one temporary file through ini(). They then pass the returned path to readStartupSettings,
 * readPrefixFakt or an IniFile. Each call to ini() overwrites the same path, so a test can run
 * several cases in turn. FormStorageTest points DORVIK_STATE_DIR at a folder inside its temporary
 * directory and puts back the earlier value afterwards, so the store under test only writes there.
 */
#include "common/formstorage.h"
#include "common/inifile.h"
#include "common/startupsettings.h"
#include "text/cp1250.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace dorvik;
using namespace dorvik::common;

namespace {

using test::readAll;
using test::writeAll;

// path_ is computed from dir_ in its member initialiser, so dir_ must stay declared before path_
// or the path would be built from an unconstructed directory.
class IniTest : public ::testing::Test {
protected:
    // The INI file of the test, holding the given bytes.
    QString ini(const QByteArray& bytes) {
        // Every call replaces the whole file at the same path, so a loop of cases only ever sees
        // the bytes of its latest call.
        writeAll(path_, bytes);
        return path_;
    }

    QTemporaryDir dir_;
    const QString path_ = dir_.filePath("velmo.ini");
};

using StartupSettingsTest = IniTest;

TEST_F(StartupSettingsTest, NoFileGivesTheDefaults) {
    // A missing file is not an error: every field falls back to its default, and readPrefixFakt
    // gives 0.
    const StartupSettings s = readStartupSettings(dir_.filePath("missing.ini"));
    EXPECT_EQ(s.host, "localhost");
    EXPECT_EQ(s.user, "root");
    EXPECT_EQ(s.password, "");
    EXPECT_EQ(s.port, 3306);
    EXPECT_EQ(s.workstation, "00");
    EXPECT_EQ(s.costCentre, "777");
    EXPECT_EQ(s.centrumMode, "N");
    EXPECT_EQ(s.recalculateStock, "N");
    EXPECT_EQ(s.versionTestMode, "A");
    EXPECT_EQ(s.terminal, 0);
    EXPECT_EQ(s.deliveryNoteLayout, 1);
    EXPECT_EQ(readPrefixFakt(dir_.filePath("missing.ini")), 0);

    const db::ConnectionSettings c = s.connectionSettings();
    EXPECT_EQ(c.host, "localhost");
    EXPECT_EQ(c.port, 3306);
    EXPECT_EQ(c.user, "root");
    EXPECT_EQ(c.password, "");
    // The database name comes out the same as with a full file in the next test, so no key shown
    // here changes it.
    EXPECT_EQ(c.database, "velmo");
}

TEST_F(StartupSettingsTest, ValuesAsWrittenNamesInAnyCase) {
    // The key names match in any case, and the IP key of the earlier [other] section is ignored.
    // Values are trimmed of surrounding spaces and double quotes around Password are removed. The
    // second IP in [logon] does not replace the first, so the first occurrence of a key wins.
    const QString path = ini("; workstation 3\r\n"
                             "[other]\r\nIP=wrong\r\n"
                             "[logon]\r\n"
                             "ip = db.shop.cz \r\n"
                             "USER=prodej\r\n"
                             "Password=\"Se cret\"\r\n"
                             "sqlport=3307\r\n"
                             "CisloPC=03\r\n"
                             "Stredisko=120\r\n"
                             "centrum=a\r\n"
                             "prepocitatStav=A\r\n"
                             "testovatVerzi=X\r\n"
                             "Terminal=65537\r\n"
                             "typvydejky=3\r\n"
                             "prefixFakt=26\r\n"
                             "IP=second\r\n");
    const StartupSettings s = readStartupSettings(path);
    EXPECT_EQ(s.host, "db.shop.cz");
    EXPECT_EQ(s.user, "prodej");
    EXPECT_EQ(s.password, "Se cret");
    EXPECT_EQ(s.port, 3307);
    EXPECT_EQ(s.workstation, "03");
    EXPECT_EQ(s.costCentre, "120");
    EXPECT_EQ(s.centrumMode, "a");
    EXPECT_EQ(s.recalculateStock, "A");
    EXPECT_EQ(s.versionTestMode, "X");
    // 65537 is 0x10001; keeping the low 16 bits leaves 1.
    EXPECT_EQ(s.terminal, 1); // low 16 bits
    EXPECT_EQ(s.deliveryNoteLayout, 3);
    EXPECT_EQ(readPrefixFakt(path), 26);

    const db::ConnectionSettings c = s.connectionSettings();
    EXPECT_EQ(c.host, "db.shop.cz");
    EXPECT_EQ(c.port, 3307);
    EXPECT_EQ(c.user, "prodej");
    EXPECT_EQ(c.password, "Se cret");
    EXPECT_EQ(c.database, "velmo");
}

TEST_F(StartupSettingsTest, IntegersThatAreNotIntegersGiveTheDefault) {
    // Each text becomes the SQLport value. Anything that is not a whole decimal int gives the
    // default 3306: letters, hex, an inner space, a decimal point, a lone sign, or 2147483648, one
    // above INT_MAX. Surrounding spaces, a plus sign, leading zeros and negative numbers are
    // accepted.
    const struct {
        const char* text;
        int port;
    } cases[] = {
        {"abc", 3306}, {"", 3306},       {"33o6", 3306},         {"0x10", 3306},        {"3 306", 3306},
        {"1.5", 3306}, {"+", 3306},      {"2147483648", 3306},   {"3310", 3310},        {" +3311 ", 3311},
        {"-1", -1},    {"007", 7},       {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases) {
        // "[LogON]" and "SQLport" are spelled in yet another case than before, which again
        // exercises case-insensitive matching.
        const QString path = ini(QByteArray("[LogON]\nSQLport=") + c.text + "\n");
        EXPECT_EQ(readStartupSettings(path).port, c.port) << c.text;
    }
    // The 16-bit keys: a non-integer gives the default, a larger integer keeps its low 16 bits.
    const StartupSettings s = readStartupSettings(ini("[LogON]\nTerminal=abc\ntypvydejky=-65534\n"));
    EXPECT_EQ(s.terminal, 0);
    // -65534 is -0x10000 + 2, so its low 16 bits are 0x0002, giving 2.
    EXPECT_EQ(s.deliveryNoteLayout, 2);
    // 32768 is 0x8000, which as a signed 16-bit value is -32768.
    EXPECT_EQ(readStartupSettings(ini("[LogON]\nTerminal=32768\n")).terminal, -32768);
}

TEST_F(StartupSettingsTest, TlsOnlyWithACapitalAAndItsCaReachTheConnection) {
    EXPECT_FALSE(readStartupSettings(dir_.filePath("missing.ini")).connectionSettings().tls);
    // Only an exact capital "A" turns TLS on: lower case "a", "ano" and an empty value all leave
    // it off.
    for (const char* off : {"N", "a", "ano", ""}) EXPECT_FALSE(readStartupSettings(ini(QByteArray("[LogON]\nTLS=") + off + "\n")).tls) << off;
    const db::ConnectionSettings c = readStartupSettings(ini("[LogON]\nTLS=A\nTLSCA=/etc/dorvik/shop-ca.pem\n")).connectionSettings();
    EXPECT_TRUE(c.tls);
    EXPECT_EQ(c.tlsCa, "/etc/dorvik/shop-ca.pem");
}

TEST_F(StartupSettingsTest, FurtherServersAreTriedAfterTheFirstWithItsPortUnlessTheyNameOne) {
    EXPECT_TRUE(readStartupSettings(ini("[LogON]\nIP=10.0.0.1\n")).connectionSettings().fallbacks.isEmpty());
    // DalsiIP is a comma-separated list with each entry trimmed and the empty trailing entry
    // dropped. "host:port" keeps its own port, while a bare host takes SQLport (3307). The first
    // IP stays the main host and is not repeated among the fallbacks.
    const StartupSettings s = readStartupSettings(ini("[LogON]\nIP=10.0.0.1\nSQLport=3307\nDalsiIP= 10.0.0.2:3308 , node3,\n"));
    const QList<db::Server> expected{{"10.0.0.2", 3308}, {"node3", 3307}};
    EXPECT_EQ(s.connectionSettings().fallbacks, expected);
    EXPECT_EQ(s.connectionSettings().host, "10.0.0.1");
}

TEST_F(StartupSettingsTest, Cp1250AndUtf8Files) {
    const QString user = QString::fromUtf8("Šťastný");
    const QByteArray utf8 = QString::fromUtf8("[LogON]\r\nUser=Šťastný\r\nStredisko=Plzeň\r\n").toUtf8();
    const QByteArray cp1250 = text::toCp1250(QString::fromUtf8(utf8));
    // The same text as cp1250 bytes, plain UTF-8 and UTF-8 with a byte order mark must all decode
    // to the same strings, so the reader has to detect the encoding of each.
    for (const QByteArray& bytes : {cp1250, utf8, QByteArray("\xEF\xBB\xBF") + utf8}) {
        const StartupSettings s = readStartupSettings(ini(bytes));
        EXPECT_EQ(s.user, user) << bytes.toHex().constData();
        EXPECT_EQ(s.costCentre, QString::fromUtf8("Plzeň")) << bytes.toHex().constData();
    }
    // Its last byte (Č) opens a UTF-8 sequence, so the end alone must not pass for UTF-8.
    EXPECT_EQ(readStartupSettings(ini(text::toCp1250(QString::fromUtf8("[LogON]\nUser=Č")))).user, QString::fromUtf8("Č"));
}

using IniFileTest = IniTest;

TEST_F(IniFileTest, ReadsTheFirstSectionAndKeyAndIgnoresOtherLines) {
    // The key before any section, the comment and the line without '=' are all ignored. A value
    // keeps everything after the first '=', trimmed. The later lower-case "key" does not replace
    // the first. Single quotes are stripped like double ones, while an unmatched quote stays. "[ B
    // ]" matches "b" after trimming, and only the first [A]/[a] section is searched.
    const IniFile f(ini("Key=before any section\n"
                        "[A]\n"
                        "; Key=comment\n"
                        "not an entry\n"
                        "Key = one = two \n"
                        "key=later\n"
                        "Quoted='x'\n"
                        "Half=\"x\n"
                        "[ B ]\n"
                        "Key=b\n"
                        "[a]\n"
                        "Other=second section of the same name\n"));
    EXPECT_EQ(f.readString("a", "KEY", "-"), "one = two");
    EXPECT_EQ(f.readString("A", "Quoted", "-"), "x");
    EXPECT_EQ(f.readString("A", "Half", "-"), "\"x");
    EXPECT_EQ(f.readString("b", "key", "-"), "b");
    EXPECT_EQ(f.readString("A", "Other", "-"), "-");
    EXPECT_EQ(f.readString("C", "Key", "-"), "-");
}

TEST_F(IniFileTest, WritingKeepsTheOtherLinesEncodingAndLineBreaks) {
    // An existing key is rewritten in place under the name as passed ("datum"), a new key goes
    // after the last entry of its section and before the blank line, and a new section is appended
    // at the end. The cp1250 bytes and CRLF breaks of the untouched lines stay as they were.
    IniFile f(ini(text::toCp1250(QString::fromUtf8("; Poznámka\r\n[Dnes]\r\nDatum=20150305\r\nJiný=ž\r\n\r\n[Další]\r\nX=1\r\n"))));
    ASSERT_TRUE(f.writeString("dnes", "datum", "20150306"));
    ASSERT_TRUE(f.writeString("Dnes", "Nový", QString::fromUtf8("č")));
    ASSERT_TRUE(f.writeString("Třetí", "Y", "2"));
    EXPECT_EQ(readAll(path_), text::toCp1250(QString::fromUtf8("; Poznámka\r\n[Dnes]\r\ndatum=20150306\r\nJiný=ž\r\nNový=č\r\n\r\n"
                                                               "[Další]\r\nX=1\r\n[Třetí]\r\nY=2\r\n")));
    // The same object reads back its own write without reopening the file.
    EXPECT_EQ(f.readString("DNES", "DATUM", "-"), "20150306");

    // A UTF-8 file with a byte order mark and LF breaks keeps both, and the new value is written
    // as UTF-8.
    IniFile bom(ini("\xEF\xBB\xBF[A]\nK=1\n"));
    ASSERT_TRUE(bom.writeString("A", "K", QString::fromUtf8("ř")));
    EXPECT_EQ(readAll(path_), "\xEF\xBB\xBF[A]\nK=\xC5\x99\n");
}

TEST_F(IniFileTest, ANewFileIsUtf8AndAnUnreadableOneIsLeftAlone) {
    // A file that does not exist yet is created as UTF-8 without a byte order mark and with CRLF
    // breaks.
    IniFile fresh(dir_.filePath("new.ini"));
    ASSERT_TRUE(fresh.writeString("TForm1", "Název", QString::fromUtf8("Vše")));
    EXPECT_EQ(readAll(dir_.filePath("new.ini")), QString::fromUtf8("[TForm1]\r\nNázev=Vše\r\n").toUtf8());

    // A directory at the path can be neither read nor written: writeString reports false and reads
    // give the default.
    ASSERT_TRUE(QDir().mkdir(dir_.filePath("folder.ini")));
    IniFile folder(dir_.filePath("folder.ini"));
    EXPECT_FALSE(folder.writeString("A", "K", "1"));
    EXPECT_EQ(folder.readString("A", "K", "-"), "-");
}

// Each test gets its own state folder, one level deeper than exists, and the old one back.
class FormStorageTest : public ::testing::Test {
protected:
    // Both the value and whether it was set are kept, because qgetenv gives an empty array for an
    // unset variable and for an empty one alike; TearDown needs to tell the two apart.
    void SetUp() override {
        old_ = qgetenv("DORVIK_STATE_DIR");
        hadOld_ = qEnvironmentVariableIsSet("DORVIK_STATE_DIR");
        qputenv("DORVIK_STATE_DIR", dir_.filePath("state").toUtf8());
    }
    void TearDown() override {
        if (hadOld_)
            qputenv("DORVIK_STATE_DIR", old_);
        else
            qunsetenv("DORVIK_STATE_DIR");
    }

    QTemporaryDir dir_;
    QByteArray old_;
    bool hadOld_ = false;
};

TEST_F(FormStorageTest, RoundTripStampsFormVersion) {
    FormStorage store;
    // The store file is dorvik.INI directly inside the folder named by DORVIK_STATE_DIR.
    EXPECT_EQ(store.path(), dir_.filePath("state/dorvik.INI"));
    EXPECT_EQ(store.readInt("TForm1", "suiComboBoxRok_ItemIndex", 4), 4);

    // The first write has to create the missing "state" folder itself, and each write stamps
    // FormVersion=0 into its section after the key.
    store.write("TForm1", "suiComboBoxRok_ItemIndex", 2);
    store.write("TFsest1", "DateEdit1_Text", "01.03.2015");
    const QByteArray file = readAll(store.path());
    EXPECT_TRUE(file.contains("[TForm1]\r\nsuiComboBoxRok_ItemIndex=2\r\nFormVersion=0\r\n")) << file.constData();
    EXPECT_TRUE(file.contains("[TFsest1]\r\nDateEdit1_Text=01.03.2015\r\nFormVersion=0\r\n")) << file.constData();

    // A fresh store reads the file written by the first one, so the values outlast the object.
    const FormStorage again;
    EXPECT_EQ(again.readInt("TForm1", "suiComboBoxRok_ItemIndex", 0), 2);
    EXPECT_EQ(again.readString("TFsest1", "DateEdit1_Text", "today"), "01.03.2015");
    EXPECT_EQ(again.readString("TFsest1", "DateEdit2_Text", "today"), "today");
}

TEST_F(FormStorageTest, RestoresOnlyWhileFormVersionIsNotNegative) {
    QDir().mkpath(dir_.filePath("state"));
    const struct {
        const char* version;
        int index;
    } cases[] = {{"", 3}, {"FormVersion=0\n", 3}, {"FormVersion=5\n", 3}, {"FormVersion=-1\n", 7}};
    for (const auto& c : cases) {
        writeAll(dir_.filePath("state/dorvik.INI"), QByteArray("[TForm1]\nsuiComboBoxRok_ItemIndex=3\n") + c.version);
        EXPECT_EQ(FormStorage().readInt("TForm1", "suiComboBoxRok_ItemIndex", 7), c.index) << c.version;
    }
    FormStorage store;
    // The file still holds FormVersion=-1 from the last case; a write stamps the version again, so
    // the value written can be read back.
    store.write("TForm1", "suiComboBoxRok_ItemIndex", 1);
    EXPECT_EQ(store.readInt("TForm1", "suiComboBoxRok_ItemIndex", 7), 1);
}

} // namespace
