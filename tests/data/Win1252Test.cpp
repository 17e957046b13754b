/*
 * Checks the conversion between UTF-8 text and the single-byte Windows-1252 code page used for
 * stored text: which bytes reach the table, what comes back, and what is refused. Values are
 * written through a parameter or spliced into the SQL text. They are then read two ways: as raw
 * bytes counted and extracted by the server in storedBytes, and as a string through the normal
 * field path. The byte-table test compares fromWin1252 with the system's iconv CP1252 table when
 * one is available, and toWin1252 must invert it for all 256 bytes.
 */
#include "TestDatabase.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "data/Win1252.h"

#include <gtest/gtest.h>

#if __has_include(<iconv.h>)
#include <iconv.h>
#endif

#include <set>

using namespace vorlu::data;
using vorlu::testing::TempDatabase;

namespace {

// The stored bytes of PAC_NOM__ of patient 1, read one by one by the server itself.
std::vector<int> storedBytes(const std::string& location)
{
    Connection other;
    other.setDatabaseName(location);
    Transaction transaction(other);
    Query query(other, transaction);
    query.addSql("SELECT OCTET_LENGTH(PAC_NOM__) AS N FROM PACIENTES WHERE PAC_COD__ = 1");
    query.open();
    // OCTET_LENGTH counts bytes, not characters, so for "ASIÁTICO" it gives 8 only if Á was stored
    // as a single byte.
    const int length = query.fieldByName("N").asInteger();
    std::vector<int> bytes;
    // SQL SUBSTRING positions start at 1, so i runs from 1 to length; ASCII_VAL hands each byte
    // back as an integer, which no text conversion touches.
    for (int i = 1; i <= length; ++i) {
        // The same Query is reused: setSql replaces the statement, and open runs it again for the
        // next position.
        query.setSql({"SELECT ASCII_VAL(SUBSTRING(PAC_NOM__ FROM " + std::to_string(i) +
                      " FOR 1)) AS B FROM PACIENTES WHERE PAC_COD__ = 1"});
        query.open();
        bytes.push_back(query.fieldByName("B").asInteger());
    }
    return bytes;
}

} // namespace

TEST(Win1252, AccentedTextIsStoredAsSingleBytesAndReadBackUnchanged)
{
    struct Case {
        const char* utf8;
        std::vector<int> bytes;
    };
    // Each case pairs a text with the bytes it must become, one per character; the last case uses
    // bytes in 0x80 to 0x9F, where the code page puts €, the dash and the curly quotes.
    const Case cases[] = {
        {"ASIÁTICO", {'A', 'S', 'I', 0xC1, 'T', 'I', 'C', 'O'}},
        {"JOÃO", {'J', 'O', 0xC3, 'O'}},
        {"CONCEIÇÃO", {'C', 'O', 'N', 'C', 'E', 'I', 0xC7, 0xC3, 'O'}},
        {"Nº 5", {'N', 0xBA, ' ', '5'}},
        {"€ – “x”", {0x80, ' ', 0x96, ' ', 0x93, 'x', 0x94}},
    };
    TempDatabase db;
    // Every case reuses patient 1, and UPDATE OR INSERT overwrites that same row each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        {
            // The writer lives in its own block, so its commit is done and its connection gone
            // before the bytes are read.
            Connection connection;
            connection.setDatabaseName(db.location());
            Transaction transaction(connection);
            Query query(connection, transaction);
            query.addSql("UPDATE OR INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (1, :NOME)");
            query.paramByName("NOME").setAsString(c.utf8);
            query.execSql();
            transaction.commit();
        }
        EXPECT_EQ(storedBytes(db.location()), c.bytes);

        // A normal field read must give the original UTF-8 back, e.g. the bytes 'J','O',0xC3,'O'
        // as "JOÃO".
        Connection reader;
        reader.setDatabaseName(db.location());
        Transaction transaction(reader);
        Query query(reader, transaction);
        query.addSql("SELECT PAC_NOM__ FROM PACIENTES WHERE PAC_COD__ = 1");
        query.open();
        EXPECT_EQ(query.fieldByName("PAC_NOM__").asString(), c.utf8);
    }
}

TEST(Win1252, SplicedTextTravelsTheSameWay)
{
    TempDatabase db;
    Connection connection;
    connection.setDatabaseName(db.location());
    Transaction transaction(connection);
    Query query(connection, transaction);
    // The accented letter is part of the statement text rather than a parameter, so the SQL text
    // itself must be converted to the same single byte 0xC1.
    query.addSql("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (1, 'ASIÁTICO')");
    query.execSql();
    transaction.commit();
    EXPECT_EQ(storedBytes(db.location()), (std::vector<int>{'A', 'S', 'I', 0xC1, 'T', 'I', 'C', 'O'}));
}

TEST(Win1252, ACharacterItCannotHoldIsRefusedBeforeAnythingIsSent)
{
    TempDatabase db;
    Connection connection;
    connection.setDatabaseName(db.location());
    Transaction transaction(connection);
    Query query(connection, transaction);
    // Ł and the emoji have no byte in the code page, and "\xC3" opens a two-byte UTF-8 sequence
    // with nothing after it; each must make execSql throw DataError.
    for (const char* text : {"ŁUKASZ", "ANA 😀", "\xC3"}) {
        SCOPED_TRACE(text);
        query.setSql({"INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (1, :NOME)"});
        query.paramByName("NOME").setAsString(text);
        EXPECT_THROW(query.execSql(), DataError);
    }
    // The message names the offending character as it was written.
    try {
        toWin1252("ŁUKASZ");
    } catch (const DataError& error) {
        EXPECT_STREQ(error.what(), "O caractere \"Ł\" não pode ser gravado no Banco de Dados; apague-o ou troque-o por outro");
    }
    // A count in the same uncommitted transaction would still see any row the inserts had made, so
    // 0 shows that none of them reached the table.
    query.setSql({"SELECT COUNT(*) AS N FROM PACIENTES"});
    query.open();
    EXPECT_EQ(query.fieldByName("N").asInteger(), 0);
}

namespace {

// What glibc's own CP1252 table says a byte is, as UTF-8; empty for the five bytes it leaves
// unassigned (and on a system without iconv, where only those five and ASCII are checked).
std::string referenceUtf8(unsigned char byte)
{
#if __has_include(<iconv.h>)
    // Opens a converter from CP1252 into UTF-8; if it cannot be opened, the empty answer is
    // treated by the caller as no reference.
    iconv_t cd = iconv_open("UTF-8", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    char in = static_cast<char>(byte);
    char out[8] = {};
    char* src = &in;
    char* dst = out;
    size_t srcLeft = 1;
    size_t dstLeft = sizeof out;
    // Converts one input byte; the output length is the part of the 8-byte buffer iconv used, e.g.
    // 3 bytes for the euro sign of 0x80.
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok ? std::string(out, sizeof out - dstLeft) : std::string();
#else
    // Without iconv only ASCII has a reference: a byte below 0x80 stands for itself.
    return byte < 0x80 ? std::string(1, static_cast<char>(byte)) : std::string();
#endif
}

} // namespace

TEST(Win1252, EachOfThe256BytesIsOneCharacterAndComesBackAsItself)
{
    // These bytes have no character in the code page, so they are checked against a fixed answer
    // rather than the reference.
    const std::set<int> unassigned = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
#if __has_include(<iconv.h>)
    // Without this check, a failing iconv_open would leave every reference empty and skip all
    // comparisons without notice.
    ASSERT_EQ(referenceUtf8(0x80), "\u20AC"); // the reference answers
#endif
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = fromWin1252(byte);
        if (unassigned.count(b)) {
            // The C1 control of the same number, as the Windows conversion functions give it.
            EXPECT_EQ(utf8, std::string({'\xC2', static_cast<char>(b)}));
            EXPECT_TRUE(win1252CanHold(char32_t(b)));
        } else if (const std::string reference = referenceUtf8(static_cast<unsigned char>(b)); !reference.empty()) {
            EXPECT_EQ(utf8, reference);
        }
        // Every byte, assigned or not, must survive the trip back unchanged.
        EXPECT_EQ(toWin1252(utf8), byte);
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // The whole range is also converted as one string, mixing one-, two- and three-byte UTF-8
    // sequences.
    EXPECT_EQ(toWin1252(fromWin1252(all)), all);
}

TEST(Win1252, TextItCannotHoldIsNamedInTheMessage)
{
    struct Case {
        const char* utf8;
        const char* shown; // the character the message names
    };
    // Characters the code page lacks are named as themselves, while malformed UTF-8 is named as
    // U+FFFD because it has no character to show.
    const Case cases[] = {
        {"A\u0080B", "\u0080"},           // a C1 control without a byte of its own
        {"\u039CG", "\u039C"},            // Greek capital Mu, the micro sign's capital
        {"\u0191", "\u0191"},             // the florin's capital
        {"ANA \U0001F600", "\U0001F600"}, // outside the basic plane
        {"A\xC0\xA7", "\uFFFD"},          // an apostrophe in overlong form
        {"\xED\xA0\x80", "\uFFFD"},       // a lone surrogate
        {"\xF4\x90\x80\x80", "\uFFFD"},   // past U+10FFFF
        {"JO\xC3", "\uFFFD"},             // cut off
        {"\xA9", "\uFFFD"},               // a continuation byte alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        try {
            toWin1252(c.utf8);
            ADD_FAILURE() << "accepted";
        } catch (const DataError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("O caractere \"") + c.shown +
                                                     "\" não pode ser gravado no Banco de Dados; apague-o ou troque-o por outro");
        }
    }
    // U+0080 and U+039C are refused, while U+00B5 and U+0192 each have a byte of their own.
    EXPECT_FALSE(win1252CanHold(0x80));
    EXPECT_FALSE(win1252CanHold(0x39C));
    EXPECT_TRUE(win1252CanHold(0xB5));
    EXPECT_TRUE(win1252CanHold(0x192));
}
