// The SQLite facade: formats become bound parameters, mismatches are
// refused, write failures and read errors are reported as such.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <climits>
#include <string>

#include "support/TestSupport.h"
#include "zephra/base/database/ZPDatabase.h"

using zephraBase::Database::ZPDatabase;
using zephraBase::Database::ZPDatabaseError;
using zephraBase::Database::ZPRecordReader;

namespace {

// A null text the compiler cannot see through, for binding NULL with "%s".
__attribute__((noinline)) const char* nullText() {
    return nullptr;
}

class SqliteFacade : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("t.sqlite3");
        db = new ZPDatabase(path);
        ASSERT_TRUE(db->open());
        ASSERT_TRUE(db->executeFormattedQuery(error, "CREATE TABLE t (id integer primary key, v text, n integer)"));
    }
    void TearDown() override {
        db->close();
        delete db;
    }
    // Rows now in t, or -1 when the read gives no row, so a failed read is not taken for an empty
    // table. The alias c is there because the reader finds columns by name.
    int count() {
        ZPRecordReader* rows = nullptr;
        EXPECT_TRUE(db->executeFormattedQueryForRead(error, rows, "SELECT count(*) AS c FROM t"));
        int c = -1;
        if (rows && rows->next()) c = rows->intValue("c");
        delete rows;
        return c;
    }

    testing_support::TempDir dir;
    std::string path;
    ZPDatabase* db = nullptr;
    ZPDatabaseError* error = nullptr;
};

// The accepted cases turn %d, %s and %f into ?, turn %% into % and drop a lone % at the end. A
// length, a width or another letter is refused, and sql is then not compared.
TEST(SqliteFormat, PlaceholdersBecomeParametersAndOtherSequencesAreRefused) {
    struct Case {
        const char* format;
        bool ok;
        const char* sql;
    } cases[] = {
        {"SELECT message, display FROM one_point_messages where category=%d", true,
         "SELECT message, display FROM one_point_messages where category=?"},
        {"UPDATE t SET v = %s, n = %d WHERE x = %f", true, "UPDATE t SET v = ?, n = ? WHERE x = ?"},
        {"SELECT 5 %% 3", true, "SELECT 5 % 3"},
        {"SELECT 1 %", true, "SELECT 1 "},
        {"SELECT %ld", false, ""},
        {"SELECT %x", false, ""},
        {"SELECT %5d", false, ""},
    };
    for (const Case& c : cases) {
        std::string sql;
        EXPECT_EQ(hmdb::HMDatabase::buildSql(c.format, sql), c.ok) << c.format;
        if (c.ok) {
            EXPECT_EQ(sql, c.sql) << c.format;
        }
    }
}

TEST_F(SqliteFacade, ValuesWithQuotesAndPlaceholdersStayData) {
    const char* hostile = "it's %s'); DROP TABLE t; --";
    // The value holds a quote, a %s and a DROP TABLE, yet one parameter takes it whole:
    // placeholders are looked for in the format, not in the arguments.
    ASSERT_TRUE(db->executeFormattedQuery(error, "INSERT INTO t (v, n) VALUES (%s, %d)", hostile, 7));
    ASSERT_TRUE(db->executeFormattedQuery(error, "INSERT INTO t (v, n) VALUES (%s, %d)", nullText(), -2));
    EXPECT_EQ(error, nullptr);

    ZPRecordReader* rows = nullptr;
    ASSERT_TRUE(db->executeFormattedQueryForRead(error, rows, "SELECT v, n, n * 1.5 AS x FROM t WHERE n = %d", 7));
    ASSERT_TRUE(rows->next());
    EXPECT_STREQ(rows->textValue("v"), hostile);
    EXPECT_EQ(rows->intValue("n"), 7);
    EXPECT_DOUBLE_EQ(rows->doubleValue("x"), 10.5);
    EXPECT_FALSE(rows->isNull("v"));
    // Names are exact: another case or an unknown column reads as absent.
    EXPECT_EQ(rows->intValue("N"), 0);
    EXPECT_EQ(rows->textValue("missing"), nullptr);
    EXPECT_EQ(rows->doubleValue("missing"), 0.0);
    // An unknown column is not null by isNull although textValue gives nullptr for it, so isNull
    // cannot tell whether a column exists.
    EXPECT_FALSE(rows->isNull("missing"));
    EXPECT_FALSE(rows->next());
    // next() returns false both at the end and on an error; failed() being false makes this the
    // end.
    EXPECT_FALSE(rows->failed());
    delete rows;

    ASSERT_TRUE(db->executeFormattedQueryForRead(error, rows, "SELECT v FROM t WHERE n = %d", -2));
    ASSERT_TRUE(rows->next());
    EXPECT_TRUE(rows->isNull("v"));
    EXPECT_EQ(rows->textValue("v"), nullptr);
    delete rows;
    EXPECT_EQ(count(), 2);
}

TEST_F(SqliteFacade, QuotedPlaceholderIsRefusedWithNothingRun) {
    // Within quotes a ? would be plain text and not a parameter, leaving one argument with nothing
    // to bind to.
    EXPECT_FALSE(db->executeFormattedQuery(error, "INSERT INTO t (v) VALUES ('%s')", "x"));
    ZPRecordReader* rows = nullptr;
    EXPECT_FALSE(db->executeFormattedQueryForRead(error, rows, "SELECT v FROM t WHERE v = '%s'", "x"));
    EXPECT_EQ(rows, nullptr);
    EXPECT_FALSE(db->executeFormattedQuery(error, "SELECT %x", 1u));
    EXPECT_EQ(count(), 0);
}

TEST_F(SqliteFacade, WriteFailuresAreFailures) {
    // Constraint.
    ASSERT_TRUE(db->executeFormattedQuery(error, "INSERT INTO t (id, v) VALUES (%d, %s)", 1, "a"));
    EXPECT_FALSE(db->executeFormattedQuery(error, "INSERT INTO t (id, v) VALUES (%d, %s)", 1, "b"));
    // The low byte is the primary code. A duplicate primary key has the extended code 1555, and
    // 1555 & 0xff is 19, SQLITE_CONSTRAINT.
    EXPECT_EQ(db->lastErrorCode() & 0xff, SQLITE_CONSTRAINT);
    // Disk full: the file may not grow past its current pages.
    ASSERT_TRUE(db->executeFormattedQuery(error, "PRAGMA max_page_count = 3"));
    // Three pages hold at most 3 * 65536 = 196608 bytes at SQLite's largest page size, so a blob
    // of 200000 cannot fit whatever the page size is.
    EXPECT_FALSE(db->executeFormattedQuery(error, "INSERT INTO t (v) VALUES (zeroblob(%d))", 200000));
    EXPECT_EQ(db->lastErrorCode() & 0xff, SQLITE_FULL);
    // Read-only connection.
    ZPDatabase readOnly(path, 0);
    ASSERT_TRUE(readOnly.open());
    EXPECT_FALSE(readOnly.executeFormattedQuery(error, "INSERT INTO t (v) VALUES (%s)", "c"));
    EXPECT_EQ(readOnly.lastErrorCode() & 0xff, SQLITE_READONLY);
    EXPECT_TRUE(readOnly.close());
    EXPECT_EQ(count(), 1);
}

TEST_F(SqliteFacade, ReadErrorIsToldApartFromTheEnd) {
    ASSERT_TRUE(db->executeFormattedQuery(error, "INSERT INTO t (n) VALUES (%d)", 5));
    // Written as a subtraction because 9223372036854775808 does not fit in 64 bits and SQLite
    // would read it as a real.
    ASSERT_TRUE(db->executeFormattedQuery(error, "INSERT INTO t (n) VALUES (-9223372036854775807 - 1)"));
    ZPRecordReader* rows = nullptr;
    // abs() of the smallest integer overflows when the second row is stepped.
    ASSERT_TRUE(db->executeFormattedQueryForRead(error, rows, "SELECT abs(n) AS a FROM t ORDER BY id"));
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->intValue("a"), 5);
    EXPECT_FALSE(rows->next());
    EXPECT_TRUE(rows->failed());
    delete rows;
}

TEST_F(SqliteFacade, ClosingDetachesReadersAndIsIdempotent) {
    ASSERT_TRUE(db->executeFormattedQuery(error, "INSERT INTO t (v) VALUES (%s)", "a"));
    ZPRecordReader* rows = nullptr;
    ASSERT_TRUE(db->executeFormattedQueryForRead(error, rows, "SELECT v FROM t"));
    // Closing succeeds with a reader still open. The reader then reports an error instead of an
    // end, so a loop cut short by the close is not taken for a complete read.
    EXPECT_TRUE(db->close());
    EXPECT_TRUE(db->close());
    EXPECT_FALSE(rows->next());
    EXPECT_TRUE(rows->failed());
    EXPECT_EQ(rows->textValue("v"), nullptr);
    delete rows;  // after its connection closed
    ZPRecordReader* none = nullptr;
    EXPECT_FALSE(db->executeFormattedQueryForRead(error, none, "SELECT v FROM t"));
    // Opening again shows that a closed object can be used once more, and gives TearDown an open
    // connection to close.
    ASSERT_TRUE(db->open());
}

TEST(SqliteUntrusted, MissingFileIsNeverCreatedAndWritesAreRefused) {
    testing_support::TempDir dir;
    std::string path = dir.file("master.ssd");
    {
        // This mode must fail on an absent file: an empty database made in its place would open
        // and fail later, when its tables are read.
        ZPDatabase db(path, ZPDatabase::kUntrustedReadOnly);
        EXPECT_FALSE(db.open());
        EXPECT_EQ(db.lastErrorCode() & 0xff, SQLITE_CANTOPEN);
    }
    EXPECT_FALSE(testing_support::exists(path));

    {
        ZPDatabase maker(path);
        ZPDatabaseError* error = nullptr;
        ASSERT_TRUE(maker.open());
        ASSERT_TRUE(maker.executeFormattedQuery(error, "CREATE TABLE m (id integer, zh text)"));
        ASSERT_TRUE(maker.executeFormattedQuery(error, "INSERT INTO m VALUES (%d, %s)", 1, "你好"));
        ASSERT_TRUE(maker.executeFormattedQuery(error, "CREATE VIEW mv AS SELECT zh FROM m"));
        ASSERT_TRUE(maker.close());
    }
    ZPDatabase db(path, ZPDatabase::kUntrustedReadOnly);
    ZPDatabaseError* error = nullptr;
    ASSERT_TRUE(db.open());
    ZPRecordReader* rows = nullptr;
    ASSERT_TRUE(db.executeFormattedQueryForRead(error, rows, "SELECT zh FROM m WHERE id = %d", 1));
    ASSERT_TRUE(rows->next());
    EXPECT_STREQ(rows->textValue("zh"), "你好");
    delete rows;
    // A view in a file from outside could run any SQL; it is not followed.
    rows = nullptr;
    // The view reads the same m that the query above read directly, so the refusal comes from the
    // view and not from the data.
    EXPECT_FALSE(db.executeFormattedQueryForRead(error, rows, "SELECT zh FROM mv"));
    delete rows;
    EXPECT_FALSE(db.executeFormattedQuery(error, "INSERT INTO m VALUES (%d, %s)", 2, "x"));
    EXPECT_TRUE(db.close());
}

}  // namespace
