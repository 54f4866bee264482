/*
 * Tests the fault-log import from bytes to database. parseFaultLog and readFaultLog turn a file
 * into an ImportPlan holding the detected encoding, any file-level error, the good rows and the
 * refused rows. analyseImport compares a plan with the database and writes nothing, and
 * importReport turns that analysis into text. writeImport writes a plan inside one transaction. A
 * plan read from a path remembers the file, so the file must not change between the check and the
 * write.
 */
#include "entry/LogImport.h"

#include "db/DataStore.h"

#include "support/TestDatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace quorin::entry;
using quorin::test::TestDatabase;

namespace {

const QString kHeading = QStringLiteral("日期,班次,设备编号,故障名称,故障时间,故障次数\n");

// parseFaultLog takes raw bytes, so cases build their text as a QString and encode it here. Plain
// UTF-8 without a BOM is what detection names "UTF-8".
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Returns -1 when the query fails or yields no row, so a broken query can never pass as a count of
// 0 or 1. It runs on the application database, not on a TestDatabase handle.
qint64 scalar(const QString &sql)
{
    QSqlQuery query(quorin::db::applicationDatabase());
    if (!query.exec(sql) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

} // namespace

TEST(Import, EachRowIsCheckedWithTheEntryRules)
{
    struct Case {
        const char *name;
        QString line;
        QString refusal; // empty: the row is good
        // Left invalid for refused rows; only the good cases set it.
        QDate date = {};
    };
    // The NUL sits inside the fault name, with all six columns present, so the only thing wrong
    // with the row is the NUL itself.
    const QString nul = QStringLiteral("2024-01-05,白班,A001,轴承") + QChar(0) + QStringLiteral("磨损,1,1");
    // Three date forms are accepted: ISO, slashes without leading zeros, and the year-month-day
    // form. A time must be a plain decimal: unit suffixes, exponents, decimal commas and thousands
    // blanks all fail. Zero and 10000 are refused too, so the accepted range excludes 0 despite
    // the wording of the message. A count must be an integer from 1 to 9999. A blank-only
    // equipment field counts as empty, so fields are trimmed before the emptiness check.
    const Case cases[] = {
        {"ISO date", QStringLiteral("2024-01-05,白班,A001,轴承磨损,1.5,2"), {}, QDate(2024, 1, 5)},
        {"slashes without zeros", QStringLiteral("2024/3/7,夜班,A001,轴承磨损,1,1"), {}, QDate(2024, 3, 7)},
        {"Chinese date", QStringLiteral("2024年12月31日,夜班,A001,轴承磨损,1,1"), {}, QDate(2024, 12, 31)},
        {"time with a unit", QStringLiteral("2024-01-05,白班,A001,轴承磨损,2.5小时,1"), QStringLiteral("故障时间应为0到9999之间的数字（小时）")},
        {"time with an exponent", QStringLiteral("2024-01-05,白班,A001,轴承磨损,1e3,1"), QStringLiteral("故障时间应为0到9999之间的数字（小时）")},
        {"time with a decimal comma", QStringLiteral("2024-01-05,白班,A001,轴承磨损,\"1,5\",1"), QStringLiteral("故障时间应为0到9999之间的数字（小时）")},
        {"time with a thousands blank", QStringLiteral("2024-01-05,白班,A001,轴承磨损,1 000,1"), QStringLiteral("故障时间应为0到9999之间的数字（小时）")},
        {"count with an exponent", QStringLiteral("2024-01-05,白班,A001,轴承磨损,1,1e3"), QStringLiteral("故障次数应为1到9999之间的整数")},
        {"quoted field with a comma", QStringLiteral("2024-01-05,白班,A001,\"轴承,磨损\",1,1"), {}, QDate(2024, 1, 5)},
        {"a day that does not exist", QStringLiteral("2024-02-30,白班,A001,轴承磨损,1,1"), QStringLiteral("日期无法识别: 2024-02-30")},
        {"a bad date", QStringLiteral("05.01.2024,白班,A001,轴承磨损,1,1"), QStringLiteral("日期无法识别: 05.01.2024")},
        {"a negative time", QStringLiteral("2024-01-05,白班,A001,轴承磨损,-1,1"), QStringLiteral("故障时间应为0到9999之间的数字（小时）")},
        {"a zero time", QStringLiteral("2024-01-05,白班,A001,轴承磨损,0,1"), QStringLiteral("故障时间应为0到9999之间的数字（小时）")},
        {"time above 9999 hours", QStringLiteral("2024-01-05,白班,A001,轴承磨损,10000,1"), QStringLiteral("故障时间应为0到9999之间的数字（小时）")},
        {"a count of 0", QStringLiteral("2024-01-05,白班,A001,轴承磨损,1,0"), QStringLiteral("故障次数应为1到9999之间的整数")},
        {"a count with a fraction", QStringLiteral("2024-01-05,白班,A001,轴承磨损,1,1.5"), QStringLiteral("故障次数应为1到9999之间的整数")},
        {"a count above 9999", QStringLiteral("2024-01-05,白班,A001,轴承磨损,1,10000"), QStringLiteral("故障次数应为1到9999之间的整数")},
        {"an empty equipment", QStringLiteral("2024-01-05,白班, ,轴承磨损,1,1"), QStringLiteral("请输入正确设备编号")},
        {"an empty fault name", QStringLiteral("2024-01-05,白班,A001,,1,1"), QStringLiteral("请输入故障名称")},
        {"an empty shift", QStringLiteral("2024-01-05,,A001,轴承磨损,1,1"), QStringLiteral("请输入班别")},
        {"a NUL", nul, QStringLiteral("文本中含有空字符")},
        {"too few columns", QStringLiteral("2024-01-05,白班,A001,轴承磨损,1"), QStringLiteral("列数不足: 应有6列，只有5列")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The trailing newline ends the single row. Row problems must never become a fileError;
        // that field is reserved for problems with the whole file.
        const ImportPlan plan = parseFaultLog(utf8(kHeading + c.line + u'\n'));
        ASSERT_TRUE(plan.fileError.isEmpty()) << plan.fileError.toStdString();
        if (c.refusal.isEmpty()) {
            ASSERT_EQ(plan.rowCount, 1);
            EXPECT_TRUE(plan.refusals.isEmpty());
            EXPECT_EQ(plan.firstRows.first().line, 2);
            EXPECT_EQ(plan.firstRows.first().record.date, c.date);
        } else {
            EXPECT_EQ(plan.rowCount, 0);
            ASSERT_EQ(plan.refusals.size(), 1);
            EXPECT_EQ(plan.refusals.first().line, 2);
            EXPECT_EQ(plan.refusals.first().reason, c.refusal);
        }
    }
}

// The headings come in another order, with padding around one of them and an extra column, and the
// rows end in CRLF. The first row's quoted field spans two physical lines and is followed by a
// blank line. Lines are therefore 1 heading, 2–3 first row, 4 blank (skipped, not refused), 5 the
// A002 row, 6 the bad date. The expected 5 and 6 show that line numbers count physical lines.
TEST(Import, HeadingsInAnyOrderAndLineNumbersAcrossQuotedBreaks)
{
    const QString text = QStringLiteral("故障次数, 设备编号 ,日期,故障名称,班次,故障时间,备注\r\n"
                                        "3,A001,2024-01-05,轴承磨损,白班,1.25,\"两行\n的备注\"\r\n"
                                        "\r\n"
                                        "1,A002,2024-01-06,  电机过热 ,夜班,2,\r\n"
                                        "1,A002,bad,电机过热,夜班,2,\r\n");
    const ImportPlan plan = parseFaultLog(utf8(text));
    ASSERT_EQ(plan.rowCount, 2);
    const FaultRecord &first = plan.firstRows.at(0).record;
    EXPECT_EQ(first.count, 3);
    EXPECT_EQ(first.equipment, QStringLiteral("A001"));
    EXPECT_DOUBLE_EQ(first.faultTime, 1.25);
    EXPECT_EQ(first.shift, QStringLiteral("白班"));
    EXPECT_EQ(plan.firstRows.at(1).line, 5);
    EXPECT_EQ(plan.firstRows.at(1).record.faultName, QStringLiteral("电机过热")); // trimmed, as the window does
    ASSERT_EQ(plan.refusals.size(), 1);
    EXPECT_EQ(plan.refusals.first().line, 6);

    // With four headings, the two that are absent are named in heading order, joined by 、. The
    // file yields no rows.
    const ImportPlan missing = parseFaultLog(utf8(QStringLiteral("日期,班次,设备编号,故障名称\n")));
    EXPECT_EQ(missing.fileError, QStringLiteral("缺少列: 故障时间、故障次数"));
    EXPECT_EQ(missing.rowCount, 0);
}

// The same text is given as UTF-8, as UTF-8 after a BOM, and as GB18030. Each must be detected,
// named in plan.encoding, and decoded to the same fault name and Chinese-form date.
TEST(Import, EncodingIsDetectedAndNamed)
{
    const QString text = kHeading + QStringLiteral("2024年1月5日,白班,A001,轴承磨损,1,1\n");
    QStringEncoder toGb18030("GB18030");
    ASSERT_TRUE(toGb18030.isValid());
    const QByteArray gb = toGb18030(text);
    ASSERT_NE(gb, text.toUtf8()); // really a different byte form
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *encoding;
    };
    const Case cases[] = {
        {"UTF-8", text.toUtf8(), "UTF-8"},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), "UTF-8（带BOM）"},
        {"GB18030", gb, "GB18030"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportPlan plan = parseFaultLog(c.bytes);
        EXPECT_EQ(plan.encoding, QString::fromUtf8(c.encoding));
        ASSERT_TRUE(plan.fileError.isEmpty()) << plan.fileError.toStdString();
        ASSERT_EQ(plan.rowCount, 1);
        EXPECT_EQ(plan.firstRows.first().record.faultName, QStringLiteral("轴承磨损"));
        EXPECT_EQ(plan.firstRows.first().record.date, QDate(2024, 1, 5));
    }
}

class ImportWriting : public ::testing::Test {
protected:
    void SetUp() override
    {
        database.addEquipment(QStringLiteral("A001"), QStringLiteral("车床"));
        database.addFaultType(QStringLiteral("轴承磨损"));
        database.addFaultType(QStringLiteral("Leak"));
    }
    TestDatabase database;
    // The shift %7 is there so the report must print typed text literally rather than as a
    // QString::arg placeholder.
    const QString text = kHeading + QStringLiteral("2024-01-05,白班,A001,轴承磨损,1,1\n"
                                                   "2024-01-06,%7,a001,LEAK,1,1\n"     // known, in other letter case
                                                   "2024-01-07,白班,A001,新故障,1,1\n"
                                                   "2024-01-08,白班,B009,新故障 ,2,1\n" // the same new name
                                                   "2024-01-09,白班,b009,NEW,2,1\n"
                                                   "2024-01-10,白班,B009,new,2,1\n"
                                                   "2024-01-11,白班,C1,轴承磨损,0,1\n"); // refused
};

TEST_F(ImportWriting, AnalysisNamesNewcomersAndWritesNothing)
{
    const ImportPlan plan = parseFaultLog(utf8(text));
    QString message;
    const std::optional<ImportAnalysis> analysis = analyseImport(database.database(), plan, message);
    ASSERT_TRUE(analysis) << message.toStdString();
    EXPECT_EQ(analysis->unregisteredEquipment, QStringList{QStringLiteral("B009")});
    EXPECT_EQ(analysis->rowsWithUnregisteredEquipment, 3);
    EXPECT_EQ(analysis->newFaultNames, (QStringList{QStringLiteral("新故障"), QStringLiteral("NEW")}));
    // A good row is listed as 第N行 followed by its six fields exactly as typed, separated by ", ".
    const QString report = importReport(plan, *analysis, 7);
    EXPECT_TRUE(report.contains(QStringLiteral("  第4行: 2024-01-07, 白班, A001, 新故障, 1, 1\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("正确记录: 6 行")));
    EXPECT_TRUE(report.contains(QStringLiteral("  第3行: 2024-01-06, %7, a001, LEAK, 1, 1\n"))); // typed text stays text
    // A refused row is listed with its physical line number and the same reason the parser gave.
    EXPECT_TRUE(report.contains(QStringLiteral("第8行: 故障时间应为0到9999之间的数字（小时）")));
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 0);
    EXPECT_EQ(database.count(QStringLiteral("故障字段表")), 2);
}

// Each case uses a fresh database so the two choices cannot see each other's writes. Add writes
// all six rows and registers B009, giving 2 machines. Refuse leaves out the three B009 rows,
// writing 3 and keeping 1 machine.
TEST_F(ImportWriting, NewNamesJoinOnceAndUnregisteredEquipmentIsAddedOrRefused)
{
    struct Case {
        const char *name;
        UnregisteredEquipment choice;
        qint64 written;
        qint64 leftOut;
        qint64 equipment;
    };
    const Case cases[] = {
        {"add", UnregisteredEquipment::Add, 6, 0, 2},
        {"refuse", UnregisteredEquipment::Refuse, 3, 3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase fresh;
        fresh.addEquipment(QStringLiteral("A001"), QStringLiteral("车床"));
        fresh.addFaultType(QStringLiteral("轴承磨损"));
        fresh.addFaultType(QStringLiteral("Leak"));
        const ImportResult result = writeImport(fresh.database(), parseFaultLog(utf8(text)), c.choice);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        EXPECT_EQ(result.recordsWritten, c.written);
        EXPECT_EQ(result.rowsLeftOut, c.leftOut);
        EXPECT_EQ(fresh.count(QStringLiteral("故障登记表")), c.written);
        EXPECT_EQ(fresh.count(QStringLiteral("设备信息表")), c.equipment);
        // 新故障 and NEW join once each, whatever the choice (a new name is not tied to equipment).
        EXPECT_EQ(result.faultTypesAdded, 2);
        EXPECT_EQ(fresh.count(QStringLiteral("故障字段表")), 4);
        if (c.choice == UnregisteredEquipment::Add) {
            // Add registers an unregistered number with an empty 设备名称.
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from 设备信息表 where 设备编号 = 'B009' and 设备名称 = ''")), 1);
        }
    }
}

TEST_F(ImportWriting, AFailureInTheMiddleLeavesNothing)
{
    // The engine refuses the fifth row part-way through the transaction.
    ASSERT_TRUE(QSqlQuery(database.database())
                    .exec(QStringLiteral("create trigger refuse_fifth before insert on 故障登记表 "
                                         "when new.日期 = '2024-01-09' begin select raise(abort, '拒绝'); end")));
    const ImportResult result = writeImport(database.database(), parseFaultLog(utf8(text)), UnregisteredEquipment::Add);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("查询错误: "))) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral("拒绝")));
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 0);
    EXPECT_EQ(database.count(QStringLiteral("故障字段表")), 2);
    EXPECT_EQ(database.count(QStringLiteral("设备信息表")), 1);
}

// Covers several malformed files. A stray quote in an unquoted field is kept as text and parsing
// continues. A quoted field unescapes doubled quotes and keeps its comma. An unterminated quote
// refuses the whole file, naming the line where the quote opened. Undecodable bytes refuse the
// file, naming the first bad line and the detected encoding. UTF-16 is read only when a BOM fixes
// its byte order.
TEST(Import, HostileFilesAreRefusedOrReadAsTheyAre)
{
    QStringEncoder toUtf16Le(QStringEncoder::Utf16LE);
    QStringEncoder toUtf16Be(QStringEncoder::Utf16BE);
    const QString good = kHeading + QStringLiteral("2024-01-05,白班,A001,轴承磨损,1,1\n2024-01-06,白班,A001,轴承磨损,2,1\n");
    QByteArray badUtf8 = utf8(kHeading + QStringLiteral("2024-01-05,白班,A001,轴承磨损,1,1\n"
                                                        "2024-01-06,白班,A001,轴承X磨损,1,1\n"
                                                        "2024-01-07,白班,A001,轴承磨损,1,1\n"));
    badUtf8.replace("X", "\xC3\x28"); // a broken two-byte character on line 3
    QStringEncoder toGb18030("GB18030");
    QByteArray badGb = toGb18030(kHeading + QStringLiteral("2024-01-05,白班,A001,轴承磨损,1,1\n2024-01-06,白班,A001,X,1,1\n"));
    badGb.replace("X", "\x81\x20"); // a lead byte without its partner on line 3
    struct Case {
        const char *name;
        QByteArray bytes;
        qsizetype rows;     // read
        QString fileError;  // or the file is refused with this
        QString encoding;
        QString faultName = {}; // of the last row read, when rows > 0
    };
    const Case cases[] = {
        {"a quote inside an unquoted field is text",
         utf8(kHeading + QStringLiteral("2024-01-05,白班,A001,12\" 轴承,1,1\n2024-01-06,白班,A001,轴承,1,1\n"
                                        "2024-01-07,白班,A001,轴承,1,1\n2024-01-08,白班,A001,轴承,1,1\n")),
         4, {}, QStringLiteral("UTF-8"), QStringLiteral("轴承")},
        {"a quoted field keeps its quotes and commas",
         utf8(kHeading + QStringLiteral("2024-01-05,白班,A001,\"12\"\" 轴承, 左\",1,1\n")), 1, {}, QStringLiteral("UTF-8"),
         QStringLiteral("12\" 轴承, 左")},
        {"an unterminated quote refuses the file naming its line",
         utf8(kHeading + QStringLiteral("2024-01-05,白班,A001,轴承,1,1\n2024-01-06,白班,A001,\"轴承,1,1\n"
                                        "2024-01-07,白班,A001,轴承,1,1\n")),
         0, QStringLiteral("第3行的引号没有结束：从这里到文件末尾都会被当作一个字段，文件未导入"), QStringLiteral("UTF-8")},
        {"bad bytes in UTF-8 refuse the file naming the first bad line", badUtf8, 0,
         QStringLiteral("文件第3行含有无法按UTF-8读取的字节，请另存为UTF-8或GB18030后再导入"), QStringLiteral("UTF-8")},
        {"bad bytes after a UTF-8 BOM", QByteArray("\xEF\xBB\xBF") + badUtf8, 0,
         QStringLiteral("文件第3行含有无法按UTF-8（带BOM）读取的字节，请另存为UTF-8或GB18030后再导入"),
         QStringLiteral("UTF-8（带BOM）")},
        {"bad bytes in GB18030", badGb, 0,
         QStringLiteral("文件第3行含有无法按GB18030读取的字节，请另存为UTF-8或GB18030后再导入"), QStringLiteral("GB18030")},
        {"UTF-16LE with its BOM is read", QByteArray("\xFF\xFE") + toUtf16Le(good), 2, {}, QStringLiteral("UTF-16LE（带BOM）"),
         QStringLiteral("轴承磨损")},
        {"UTF-16BE with its BOM is read", QByteArray("\xFE\xFF") + toUtf16Be(good), 2, {}, QStringLiteral("UTF-16BE（带BOM）"),
         QStringLiteral("轴承磨损")},
        {"UTF-16 without a BOM is refused as UTF-16", toUtf16Le(good), 0,
         QStringLiteral("文件是没有字节顺序标记（BOM）的UTF-16编码，无法确定字节顺序；请另存为带BOM的UTF-16、UTF-8或GB18030后再导入"),
         QStringLiteral("UTF-16")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportPlan plan = parseFaultLog(c.bytes);
        EXPECT_EQ(plan.encoding, c.encoding);
        EXPECT_EQ(plan.fileError, c.fileError);
        // Any refused file must yield zero rows, not the rows that came before the fault.
        ASSERT_EQ(plan.rowCount, c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(plan.firstRows.last().record.faultName, c.faultName);
        }
        // No row read may contain U+FFFD, so a decoding fault cannot pass silently as a
        // substituted character.
        for (const ImportRow &row : plan.firstRows)
            EXPECT_FALSE(row.record.faultName.contains(QChar::ReplacementCharacter));
    }
}

TEST_F(ImportWriting, RowsAlreadyInTheLogAreCountedAndLeftOutUnlessKept)
{
    const ImportPlan plan = parseFaultLog(utf8(text));
    const ImportResult first = writeImport(database.database(), plan, UnregisteredEquipment::Add);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.recordsWritten, 6);
    EXPECT_EQ(first.sameSkipped, 0);

    // The same file again, with one row changed.
    QString again = text;
    again.replace(QStringLiteral("2024-01-05,白班,A001,轴承磨损,1,1"), QStringLiteral("2024-01-05,白班,A001,轴承磨损,1.5,1"));
    const ImportPlan second = parseFaultLog(utf8(again));
    QString message;
    const std::optional<ImportAnalysis> analysis = analyseImport(database.database(), second, message);
    ASSERT_TRUE(analysis) << message.toStdString();
    EXPECT_EQ(analysis->sameAsExisting, 5);
    EXPECT_TRUE(importReport(second, *analysis, 3).contains(QStringLiteral("与已有记录相同：5行")));

    const ImportResult skipped = writeImport(database.database(), second, UnregisteredEquipment::Add);
    ASSERT_TRUE(skipped.ok) << skipped.message.toStdString();
    EXPECT_EQ(skipped.recordsWritten, 1);
    EXPECT_EQ(skipped.sameSkipped, 5);
    EXPECT_TRUE(importResultText(skipped).contains(QStringLiteral("5 行与已有记录相同而未导入")));
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 7);

    const ImportResult kept = writeImport(database.database(), second, UnregisteredEquipment::Add, QString(), SameAsExisting::Keep);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.recordsWritten, 6);
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 13);
}

// The import reads the file again to write it: what it writes must be what the check counted.
TEST_F(ImportWriting, AFileChangedAfterItWasCheckedIsNotImported)
{
    // The temporary directory removes log.csv when the test ends. The plan is read from the path
    // once; writeImport and analyseImport are then handed that same stale plan.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    // Truncate is needed so that shorter content leaves no tail of the previous text.
    const auto write = [&](const QString &content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(utf8(content));
    };
    write(text);
    const ImportPlan plan = readFaultLog(path);
    ASSERT_TRUE(plan.fileError.isEmpty()) << plan.fileError.toStdString();
    ASSERT_EQ(plan.rowCount, 6);

    const QString changed = QStringLiteral("文件在检查之后被改动过，什么都没有导入；请重新导入");
    // Replacing one date with another of the same length keeps the byte size unchanged. Only the
    // content and, below, the modification time differ.
    const QString sameSize = QString(text).replace(QStringLiteral("2024-01-05"), QStringLiteral("2024-01-04"));
    const QString oneMore = text + QStringLiteral("2024-02-01,白班,A001,轴承磨损,1,1\n");
    for (const QString &content : {sameSize, oneMore}) {
        write(content);
        QFile touched(path);
        // The same size within the clock's step still differs in its time.
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(plan.fileModified.addSecs(5), QFileDevice::FileModificationTime));
        touched.close();
        // Both the same-size and the longer rewrite must be refused with the exact message. The
        // log and the machine table stay untouched, so B009 is not registered either.
        const ImportResult result = writeImport(database.database(), plan, UnregisteredEquipment::Add);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, changed);
        QString message;
        EXPECT_FALSE(analyseImport(database.database(), plan, message));
        EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 0);
        EXPECT_EQ(database.count(QStringLiteral("设备信息表")), 1);
    }
    // With the original text restored, a fresh readFaultLog gives a plan that matches the file,
    // and all six rows go in.
    write(text);
    const ImportResult result = writeImport(database.database(), readFaultLog(path), UnregisteredEquipment::Add);
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.recordsWritten, 6);
}

// Two identical rows of one file are two events of one day: both go in, unless the log held that
// record already.
TEST_F(ImportWriting, IdenticalRowsOfOneFileAreComparedOnlyWithTheLogBeforeTheImport)
{
    const QString twice = kHeading + QStringLiteral("2024-03-01,白班,A001,轴承磨损,1,1\n2024-03-01,白班,A001,轴承磨损,1,1\n");
    const ImportResult first = writeImport(database.database(), parseFaultLog(utf8(twice)), UnregisteredEquipment::Add);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.recordsWritten, 2);
    // On the second run both rows match the two records now in the log, so both are skipped and
    // the total stays 2.
    const ImportResult second = writeImport(database.database(), parseFaultLog(utf8(twice)), UnregisteredEquipment::Add);
    ASSERT_TRUE(second.ok) << second.message.toStdString();
    EXPECT_EQ(second.recordsWritten, 0);
    EXPECT_EQ(second.sameSkipped, 2);
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 2);
}

TEST(Import, AFileOfManyBadRowsListsTheFirstThousandAndCountsEveryOne)
{
    QString text = kHeading;
    for (int i = 0; i < 1005; ++i)
        text += QStringLiteral("bad%1,白班,A001,轴承磨损,1,1\n").arg(i);
    text += QStringLiteral("2024-01-05,白班,A001,轴承磨损,1,1\n");
    const ImportPlan plan = parseFaultLog(utf8(text));
    EXPECT_EQ(plan.rowCount, 1);
    EXPECT_EQ(plan.refusalCount, 1005);
    ASSERT_EQ(plan.refusals.size(), ImportPlan::kKeptRefusals);
    EXPECT_EQ(plan.refusals.last().line, ImportPlan::kKeptRefusals + 1);
    // A default ImportAnalysis is enough here: the report's refusal summary needs only the plan,
    // not a database.
    const QString report = importReport(plan, ImportAnalysis{}, 3);
    EXPECT_TRUE(report.contains(QStringLiteral("错误记录: 1005 行")));
    EXPECT_TRUE(report.contains(QStringLiteral("…另有 5 行错误记录未列出")));
}
