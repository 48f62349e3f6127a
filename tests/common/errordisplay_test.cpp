/*
 * Checks that common::guarded runs a callable, turns a thrown database failure into a false
 * result, and shows one message through the scripted prompter, whose recorded messages the test
 * reads back. Three server refusals are checked for their leading Czech sentence. A DbError raised
 * by the program, and a text raised on the server with SIGNAL, are checked to appear word for
 * word.
 */
#include "common/errordisplay.h"
#include "db/dberror.h"
#include "support/dbfixture.h"
#include "support/scriptedprompter.h"

#include <gtest/gtest.h>

using namespace dorvik;

namespace {

class ErrorDisplayTest : public test::DbTest {
protected:
    test::ScriptedPrompter prompter;
};

// A server's refusal is shown with a Czech sentence first and the server's words after it;
// the program's own messages stand as they are.
TEST_F(ErrorDisplayTest, AServersRefusalIsSaidInCzechFirst) {
    resetTables({"adresar"});
    struct Case {
        QString sql;
        const char* sentence;
    };
    const Case cases[] = {
        {QStringLiteral("INSERT INTO adresar (NAZEVPODNI) VALUES ('%1')").arg(QString(60, u'N')), "Text je delší, než databáze pojme."},
        {QStringLiteral("INSERT INTO adresar (id) VALUES (1), (1)"), "Takový záznam v databázi už je."},
        {QStringLiteral("SELECT * FROM no_such_table"), "Databáze příkaz odmítla."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        // Cleared each round, so the size of 1 counts only this case's message.
        prompter.asked.clear();
        EXPECT_FALSE(common::guarded([&] { db().execute(c.sql); }));
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_TRUE(prompter.lastText().startsWith(QString::fromUtf8(c.sentence))) << prompter.lastText().toStdString();
    }
    // After the loop this is the missing table's message, where the server's own words follow the
    // sentence.
    EXPECT_TRUE(prompter.lastText().contains("no_such_table")) << prompter.lastText().toStdString();

    common::guarded([] { throw db::DbError(QStringLiteral("Rozpracovaný záznam na serveru chybí."), 0, QString()); });
    EXPECT_EQ(prompter.lastText(), QString::fromUtf8("Rozpracovaný záznam na serveru chybí."));
    // SQLSTATE 45000 is the standard state for a user-defined error, and its MESSAGE_TEXT is shown
    // with no sentence in front.
    common::guarded([this] { db().execute("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Doklad je uzavřen'"); });
    EXPECT_EQ(prompter.lastText(), QString::fromUtf8("Doklad je uzavřen"));
}

} // namespace
