/*
 * Drives FaultEntryWindow as a user would, finding its controls by object name and checking both
 * what the screen shows and what reaches the database. Each case builds a FaultEntryFixture, which
 * owns a TestDatabase, RecordingDialogs and the window itself; the dialogs log each warning,
 * message or confirm instead of showing it and answer confirms from confirmReplies. Inputs are set
 * directly with enter(), typed key by key into one box with type(), or sent through the window
 * system with realClick, realType and realKey, where an open candidate list sees events first. The
 * window alternates between viewing (添加 enabled, frame locked) and entering (frame and 保存
 * enabled), and the cases check that cycle, the order of refusals, the stored row and the
 * fault-type catalogue.
 */
#include "entry/ui/FaultEntryWindow.h"

#include "db/BusyWait.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"
#include "widgets/BusyWaitIndicator.h"
#include "widgets/ProgressPanel.h"

#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QWindow>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QCompleter>
#include <QTest>
#include <QAbstractItemView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace quorin;

namespace {
// The date enter() puts on every entry; stored rows read it back as 2024-06-03.
const QDate kDay(2024, 6, 3);

// The defaults form one accepted entry; cases override some fields, and Inputs{} keeps all of
// them.
struct Inputs {
    const char *shift = "夜班";
    const char *equipment = "A01";
    const char *name = "漏油";
    const char *time = "1.5";
    const char *count = "1";
};

// Members are built in declaration order, so the database and the dialog recorder exist before the
// window opens, and the window is destroyed first. The raw control pointers belong to the current
// window and are refreshed by open().
struct FaultEntryFixture {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    std::unique_ptr<ui::FaultEntryWindow> window;
    QDateEdit *date = nullptr;
    QComboBox *shift = nullptr;
    QComboBox *equipment = nullptr;
    QComboBox *name = nullptr;
    QLineEdit *time = nullptr;
    QComboBox *count = nullptr;
    QGroupBox *frame = nullptr;
    QPushButton *add = nullptr;
    QPushButton *save = nullptr;
    QListWidget *types = nullptr;

    // Equipment is registered as B02 then A01, and fault types as 异响, Bearing, 漏油, so the opening
    // test can tell register order from sorted order.
    FaultEntryFixture()
    {
        database.addEquipment(QStringLiteral("B02"), QStringLiteral("铣床"));
        database.addEquipment(QStringLiteral("A01"), QStringLiteral("数控车床"));
        database.addFaultType(QStringLiteral("异响"));
        database.addFaultType(QStringLiteral("Bearing"));
        database.addFaultType(QStringLiteral("漏油"));
        open();
    }

    // Replaces and destroys any earlier window, so the new one loads rows added to the database
    // since; every control pointer is looked up again.
    void open()
    {
        window = std::make_unique<ui::FaultEntryWindow>();
        // The control type comes from the pointer being filled. ASSERT_TRUE inside the lambda
        // returns only from the lambda, so a missing control fails the test while the other
        // lookups still run.
        const auto find = [this](auto *&control, const char *objectName) {
            control = window->findChild<std::remove_reference_t<decltype(*control)> *>(QString::fromUtf8(objectName));
            ASSERT_TRUE(control) << objectName;
        };
        // Object names map as follows: Combo2 shift, Combo3 equipment, Text2 fault name, Text1
        // time, Combo1 count, Frame1 the input frame, Command1 添加, Command2 保存, List1 fault types.
        find(date, "DTPicker1");
        find(shift, "Combo2");
        find(equipment, "Combo3");
        find(name, "Text2");
        find(time, "Text1");
        find(count, "Combo1");
        find(frame, "Frame1");
        find(add, "Command1");
        find(save, "Command2");
        find(types, "List1");
    }

    // Types into a box key by key, as a user does (completion reacts to keys, not to set texts).
    static void type(QComboBox *box, const QString &text)
    {
        // Events go straight to the box's line edit with sendEvent, so they bypass any open
        // candidate list. The key code is the character in upper case, and the event text carries
        // the character itself.
        QLineEdit *line = box->lineEdit();
        // Completion follows the focused box, as on a real screen.
        box->window()->activateWindow();
        line->setFocus();
        QApplication::processEvents();
        for (const QChar ch : text) {
            const int key = ch.toUpper().unicode();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(line, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(line, &release);
        }
    }

    void enter(const Inputs &in)
    {
        // Clicking 添加 enters the entering state; when already entering, 添加 is disabled and click()
        // does nothing, so the fields are just overwritten. Every field is then set directly
        // rather than by key events.
        add->click();
        date->setDate(kDay);
        shift->setEditText(QString::fromUtf8(in.shift));
        equipment->setEditText(QString::fromUtf8(in.equipment));
        name->setEditText(QString::fromUtf8(in.name));
        time->setText(QString::fromUtf8(in.time));
        count->setEditText(QString::fromUtf8(in.count));
        add->setFocus(); // a refusal must move the focus away from here
    }

    // Also true when the focus is on a child, since a combo box's focus sits in its line edit.
    bool focused(QWidget *input) const
    {
        QWidget *focus = window->focusWidget();
        return focus && (focus == input || input->isAncestorOf(focus));
    }

    // The texts of the fault-type list, top to bottom.
    QStringList listed() const
    {
        QStringList names;
        for (int row = 0; row < types->count(); ++row)
            names << types->item(row)->text();
        return names;
    }

    // Shows the window first so item geometry is laid out, then sends a press and a release to the
    // list's viewport at the item's centre; the release carries no buttons held.
    void clickType(const QString &text)
    {
        window->show();
        const QList<QListWidgetItem *> found = types->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QPointF at = types->visualItemRect(found.first()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, types->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(types->viewport(), &event);
        }
    }
};

// The log's last row as the user would read it back.
QVariantList lastRecord()
{
    // The highest 序号 is the latest row, and the six columns come back in the order the stored
    // cases list them; an empty list means no row or a failed query.
    QString message;
    const db::SqlOutcome outcome = db::ExecuteSql(
        QStringLiteral("select 日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数 from 故障登记表 order by 序号 desc limit 1"), {},
        message);
    EXPECT_TRUE(outcome.records) << message.toStdString();
    return outcome.records && !outcome.records->isEmpty() ? outcome.records->rows().first() : QVariantList{};
}

qint64 catalogueRowsNamed(const QString &name)
{
    // Returns -1 when the query fails, so a failure cannot pass for a count of 0; the = comparison
    // ignores ASCII case, as the store does.
    QString message;
    const db::SqlOutcome outcome =
        db::ExecuteSql(QStringLiteral("select count(*) from 故障字段表 where 故障字段 = ?"), {name}, message);
    return outcome.records ? outcome.records->value(0, 0).toLongLong() : -1;
}
} // namespace

TEST(FaultEntryWindow, OpensInTheViewingStateWithItsLists)
{
    FaultEntryFixture f;
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("添加故障记录"));
    EXPECT_FALSE(f.frame->isEnabled());
    EXPECT_TRUE(f.add->isEnabled());
    EXPECT_FALSE(f.save->isEnabled());
    // The date starts at today, not at kDay.
    EXPECT_EQ(f.date->date(), QDate::currentDate());
    EXPECT_EQ(f.shift->currentText(), QStringLiteral("夜班"));
    // Two shifts and eight counts are offered; the shift starts at 夜班 and the count at 1.
    EXPECT_EQ(f.shift->count(), 2);
    EXPECT_EQ(f.count->currentText(), QStringLiteral("1"));
    EXPECT_EQ(f.count->count(), 8);
    EXPECT_TRUE(f.equipment->currentText().isEmpty());
    // Equipment in the register's order, fault types in the lists' text order.
    ASSERT_EQ(f.equipment->count(), 2);
    EXPECT_EQ(f.equipment->itemText(0), QStringLiteral("B02"));
    EXPECT_EQ(f.equipment->itemText(1), QStringLiteral("A01"));
    // Stored as 异响, Bearing, 漏油: the window must put them in the lists' ascending order.
    QStringList ascending{"异响", "Bearing", "漏油"};
    // The expected order is computed with the same listTextLess the window must use, rather than
    // written out.
    std::sort(ascending.begin(), ascending.end(), listTextLess);
    EXPECT_EQ(f.listed(), ascending);
    // The list's base colour is RGB 128, 255, 255.
    EXPECT_EQ(f.types->palette().color(QPalette::Base), QColor(128, 255, 255));
}

TEST(FaultEntryWindow, RefusalsComeInTheirOrderFocusTheInputAndWriteNothing)
{
    // Blanks are checked in the order shift, equipment, name, time, count, then the time range,
    // then the count range. So a time of 0 with a blank count draws the blank-count warning, while
    // -1.5 with count x draws the time warning. A text of blanks counts as blank.
    const struct {
        Inputs in;
        const char *warning;
        const char *focus;
    } cases[] = {
        {{"", "", "", "", ""}, "请输入班别", "Combo2"}, // all blank: only the first refusal
        {{" ", "A01", "漏油", "1", "1"}, "请输入班别", "Combo2"},
        {{"夜班", "  ", "漏油", "1", "1"}, "请输入正确设备编号", "Combo3"},
        {{"夜班", "A01", " ", "1", "1"}, "请输入故障名称", "Text2"},
        {{"夜班", "A01", "漏油", "   ", "1"}, "请输入故障时间", "Text1"},
        {{"夜班", "A01", "漏油", "", "1"}, "请输入故障时间", "Text1"},
        {{"夜班", "A01", "漏油", "0", ""}, "请输入故障次数", "Combo1"},
        {{"夜班", "A01", "漏油", "0", "1"}, "故障时间应为0到9999之间的数字（小时）", "Text1"},
        {{"夜班", "A01", "漏油", "0.0", "1"}, "故障时间应为0到9999之间的数字（小时）", "Text1"},
        {{"夜班", "A01", "漏油", "abc", "1"}, "故障时间应为0到9999之间的数字（小时）", "Text1"},
        {{"夜班", "A01", "漏油", "-1.5", "1"}, "故障时间应为0到9999之间的数字（小时）", "Text1"},
        {{"夜班", "A01", "漏油", "-1.5", "x"}, "故障时间应为0到9999之间的数字（小时）", "Text1"},
        {{"夜班", "A01", "漏油", "1e9", "1"}, "故障时间应为0到9999之间的数字（小时）", "Text1"},
        {{"夜班", "A01", "漏油", "2.5小时", "1"}, "故障时间应为0到9999之间的数字（小时）", "Text1"},
        {{"夜班", "A01", "漏油", "2", "0"}, "故障次数应为1到9999之间的整数", "Combo1"},
        {{"夜班", "A01", "漏油", "2", "-2"}, "故障次数应为1到9999之间的整数", "Combo1"},
        {{"夜班", "A01", "漏油", "2", "1.5"}, "故障次数应为1到9999之间的整数", "Combo1"},
        {{"夜班", "A01", "漏油", "2", "两次"}, "故障次数应为1到9999之间的整数", "Combo1"},
        {{"夜班", "A01", "新故障", "2", "3次"}, "故障次数应为1到9999之间的整数", "Combo1"},
        // Limits: a time above 0 and at most 9999 hours, a count from 1 to 9999.
        {{"夜班", "A01", "漏油", "10000", "1"}, "故障时间应为0到9999之间的数字（小时）", "Text1"},
        {{"夜班", "A01", "漏油", "9999.01", "1"}, "故障时间应为0到9999之间的数字（小时）", "Text1"},
        {{"夜班", "A01", "漏油", "1234567890123456789012345678901234567890", "1"}, "故障时间应为0到9999之间的数字（小时）", "Text1"},
        {{"夜班", "A01", "漏油", "1", "10000"}, "故障次数应为1到9999之间的整数", "Combo1"},
        {{"夜班", "A01", "漏油", "1", "9223372036854775807"}, "故障次数应为1到9999之间的整数", "Combo1"},
        {{"夜班", "A01", "漏油", "1", "1e400"}, "故障次数应为1到9999之间的整数", "Combo1"},
        {{"夜班", "A01", "漏油", "1", "2.5"}, "故障次数应为1到9999之间的整数", "Combo1"},
    };
    // One window serves every case: a refusal leaves it entering, and enter() overwrites each
    // field.
    FaultEntryFixture f;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.warning);
        SCOPED_TRACE(c.in.time);
        // Cleared per case so that exactly one warning can be counted.
        f.dialogs->clear();
        f.enter(c.in);
        f.save->click();
        ASSERT_EQ(f.dialogs->entries.size(), 1);
        EXPECT_EQ(f.dialogs->entries[0].kind, QStringLiteral("warning"));
        EXPECT_EQ(f.dialogs->entries[0].text, QString::fromUtf8(c.warning));
        // The focus moves to the refused input, away from 添加 where enter() left it.
        EXPECT_TRUE(f.focused(f.window->findChild<QWidget *>(QString::fromUtf8(c.focus))));
        // Still entering, every input as it was.
        EXPECT_TRUE(f.frame->isEnabled());
        EXPECT_TRUE(f.save->isEnabled());
        EXPECT_FALSE(f.add->isEnabled());
        EXPECT_EQ(f.time->text(), QString::fromUtf8(c.in.time));
        EXPECT_EQ(f.count->currentText(), QString::fromUtf8(c.in.count));
    }
    // No refused case wrote anything, not even 新故障, which the count refusal stops before the
    // catalogue grows.
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 0);
    EXPECT_EQ(f.database.count(QStringLiteral("故障字段表")), 3);
}

TEST(FaultEntryWindow, SavesTheRowAsTheUserMeantIt)
{
    // The stored values show the rules: outer blanks are trimmed, a01 and bearing take the
    // registered or catalogue spelling, 2.0 is stored as count 2, and apostrophes are kept as
    // typed.
    const struct {
        Inputs in;
        QVariantList stored; // 日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数
    } cases[] = {
        {{"夜班", "A01", "漏油", "1.5", "1"}, {"2024-06-03", "夜班", "A01", "漏油", 1.5, 1}},
        {{"夜班", "A01", "漏油", "2.5", "2"}, {"2024-06-03", "夜班", "A01", "漏油", 2.5, 2}},
        {{" 中班 ", " A01 ", " 漏油 ", " 0.25", " 3 "}, {"2024-06-03", "中班", "A01", "漏油", 0.25, 3}},
        {{"白班", "A01", "漏油", "9999", "9999"}, {"2024-06-03", "白班", "A01", "漏油", 9999.0, 9999}}, // the limits
        {{"白班", "A01", "漏油", "1", "2.0"}, {"2024-06-03", "白班", "A01", "漏油", 1.0, 2}}, // a whole number
        {{"白班", "a01", "bearing", "1", "1"}, {"2024-06-03", "白班", "A01", "Bearing", 1.0, 1}}, // as listed
        {{"白班", "O'Neil-1", "O'Ring 老化", "1", "1"}, {"2024-06-03", "白班", "O'Neil-1", "O'Ring 老化", 1.0, 1}},
        {{"早'班", "A01", "漏油", "1", "1"}, {"2024-06-03", "早'班", "A01", "漏油", 1.0, 1}},
    };
    FaultEntryFixture f;
    // Registered so O'Neil-1 needs no confirmation and every case ends with no dialog.
    f.database.addEquipment(QStringLiteral("O'Neil-1"), QStringLiteral("冲床"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.time);
        f.dialogs->clear();
        f.enter(c.in);
        f.save->click();
        EXPECT_TRUE(f.dialogs->entries.isEmpty()) << f.dialogs->texts().join(u',').toStdString();
        // Compared as a whole row, the date as ISO text and the hours as a double.
        EXPECT_EQ(lastRecord(), c.stored);
        // Back to viewing, the focus on 添加, the inputs of one event cleared for the next.
        EXPECT_FALSE(f.frame->isEnabled());
        EXPECT_FALSE(f.save->isEnabled());
        EXPECT_TRUE(f.add->isEnabled());
        // After a save the focus returns to 添加, ready for the next entry.
        EXPECT_TRUE(f.focused(f.add));
        EXPECT_TRUE(f.time->text().isEmpty());
    }
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 8);
}

TEST(FaultEntryWindow, ANewFaultNameJoinsTheCatalogueOnceTrimmed)
{
    FaultEntryFixture f;
    // All three spellings trim to 齿轮磨损, so the catalogue gains it once while the log gets three
    // rows.
    const char *typings[] = {" 齿轮磨损 ", "齿轮磨损", "齿轮磨损  "};
    for (const char *typed : typings) {
        f.enter({"夜班", "A01", typed, "1", "1"});
        f.save->click();
    }
    EXPECT_TRUE(f.dialogs->entries.isEmpty()) << f.dialogs->texts().join(u',').toStdString();
    EXPECT_EQ(catalogueRowsNamed(QStringLiteral("齿轮磨损")), 1);
    // The three seeded types plus 齿轮磨损.
    EXPECT_EQ(f.database.count(QStringLiteral("故障字段表")), 4);
    EXPECT_EQ(f.listed().count(QStringLiteral("齿轮磨损")), 1);
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 3);

    // Letter case does not make a new type; the log takes the catalogue's spelling.
    f.enter({"夜班", "A01", "BEARING", "1", "1"});
    f.save->click();
    EXPECT_EQ(f.database.count(QStringLiteral("故障字段表")), 4);
    EXPECT_EQ(lastRecord().value(3), QStringLiteral("Bearing"));

    // The list keeps its order with the new name in it, as a freshly opened window shows it.
    const QStringList shown = f.listed();
    // Reopening reloads the list from the database; the live list must already match that order.
    f.open();
    EXPECT_EQ(shown, f.listed());
}

TEST(FaultEntryWindow, ASaveKeepsDateAndShiftClearsTheRestAndTheCountIsOneAgain)
{
    FaultEntryFixture f;
    f.enter({"白班", "A01", "漏油", "2", "4"});
    f.save->click();
    ASSERT_TRUE(f.dialogs->entries.isEmpty());
    // Checked right after the save (viewing) and again after 添加 (entering); the kept date and
    // shift and the count reset to 1 hold in both.
    for (const bool afterAdd : {false, true}) {
        SCOPED_TRACE(afterAdd);
        if (afterAdd)
            f.add->click();
        EXPECT_EQ(f.frame->isEnabled(), afterAdd);
        EXPECT_EQ(f.save->isEnabled(), afterAdd);
        EXPECT_EQ(f.add->isEnabled(), !afterAdd);
        EXPECT_EQ(f.date->date(), kDay);
        EXPECT_EQ(f.shift->currentText(), QStringLiteral("白班"));
        EXPECT_EQ(f.count->currentText(), QStringLiteral("1"));
        EXPECT_TRUE(f.equipment->currentText().isEmpty());
        EXPECT_TRUE(f.name->currentText().isEmpty());
        EXPECT_TRUE(f.time->text().isEmpty());
    }
}

TEST(FaultEntryWindow, AClickOnAFaultTypeFillsTheNameInEitherState)
{
    FaultEntryFixture f;
    // A click while viewing fills the disabled name box.
    f.clickType(QStringLiteral("异响"));
    EXPECT_EQ(f.name->currentText(), QStringLiteral("异响"));
    EXPECT_FALSE(f.name->isEnabled()); // viewing: the box stays locked
    f.add->click();
    // 添加 clears the name; a later click replaces the typed text.
    EXPECT_TRUE(f.name->currentText().isEmpty());
    f.name->setEditText(QStringLiteral("别的"));
    f.clickType(QStringLiteral("Bearing"));
    EXPECT_EQ(f.name->currentText(), QStringLiteral("Bearing"));
}

TEST(FaultEntryWindow, AFailingLogRowLeavesNoNewCatalogueRowBehind)
{
    FaultEntryFixture f;
    QString message;
    // The trigger aborts every insert into the log, so saving the new name 全新故障 must fail and take
    // its catalogue row with it.
    ASSERT_TRUE(db::ExecuteSql(QStringLiteral("CREATE TRIGGER injected_failure BEFORE INSERT ON 故障登记表 "
                                              "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"),
                               {}, message).ok)
        << message.toStdString();
    f.enter({"夜班", "A01", "全新故障", "1", "1"});
    f.save->click();
    ASSERT_EQ(f.dialogs->entries.size(), 1);
    // A failure is reported as a message dialog in error form, not as a warning.
    EXPECT_EQ(f.dialogs->entries[0].kind, QStringLiteral("message"));
    EXPECT_TRUE(db::isErrorMessage(f.dialogs->entries[0].text)) << f.dialogs->entries[0].text.toStdString();
    EXPECT_EQ(catalogueRowsNamed(QStringLiteral("全新故障")), 0);
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 0);
    EXPECT_FALSE(f.listed().contains(QStringLiteral("全新故障")));
    EXPECT_TRUE(f.save->isEnabled()); // still entering, for another try
    // The typed name stays, so the user can retry.
    EXPECT_EQ(f.name->currentText(), QStringLiteral("全新故障"));
}

TEST(FaultEntryWindow, TypedTextThatBeginsOtherValuesIsSavedAsTyped)
{
    const QString longNumber = QStringLiteral("1234567890123456789012345678901234567890");
    // Keys are sent one by one so that completion runs. Each typed text begins a longer registered
    // number or catalogue name, and it must be saved as typed unless it matches one up to case. A0
    // begins A01 and A010 yet matches neither, so it is unregistered and draws a confirmation, and
    // 1 begins the 40-digit number in the same way.
    const struct {
        const char *typedEquipment;
        const char *typedName;
        bool registered;
        QString storedEquipment;
        QString storedName;
    } cases[] = {
        {"A01", "漏油", true, QStringLiteral("A01"), QStringLiteral("漏油")},
        {"C01", "漏油", true, QStringLiteral("C01"), QStringLiteral("漏油")}, // C010 was registered first
        {"a01", "漏", true, QStringLiteral("A01"), QStringLiteral("漏")},     // case ignored; a new shorter name
        {"A0", "Bear", false, QStringLiteral("A0"), QStringLiteral("Bear")},  // begins two numbers, is neither
        {"1", "bearing", false, QStringLiteral("1"), QStringLiteral("Bearing")},
        {"A010", "漏油管", true, QStringLiteral("A010"), QStringLiteral("漏油管")},
    };
    FaultEntryFixture f;
    f.database.addEquipment(QStringLiteral("A010"), QStringLiteral("钻床"));
    f.database.addEquipment(QStringLiteral("C010"), QStringLiteral("刨床"));
    f.database.addEquipment(QStringLiteral("C01"), QStringLiteral("镗床"));
    f.database.addEquipment(longNumber, QStringLiteral("磨床"));
    f.database.addFaultType(QStringLiteral("漏油管"));
    // Reopened so the new equipment and 漏油管 are in the window's lists, and shown so completion can
    // open.
    f.open();
    f.window->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typedEquipment);
        f.dialogs->clear();
        // Each case answers yes to a confirmation, so unregistered numbers are still saved.
        f.dialogs->confirmReplies = {true};
        // Equipment and name start blank and are then typed.
        f.enter({"夜班", "", "", "1", "1"});
        FaultEntryFixture::type(f.equipment, QString::fromUtf8(c.typedEquipment));
        FaultEntryFixture::type(f.name, QString::fromUtf8(c.typedName));
        // No inline completion was left appended to the typed text.
        EXPECT_EQ(f.equipment->currentText(), QString::fromUtf8(c.typedEquipment)); // nothing appended
        f.save->click();
        const QVariantList stored = lastRecord();
        ASSERT_EQ(stored.size(), 6);
        EXPECT_EQ(stored.value(2).toString(), c.storedEquipment);
        EXPECT_EQ(stored.value(3).toString(), c.storedName);
        // Only an unregistered number raises a dialog, and that dialog is the confirmation.
        EXPECT_EQ(f.dialogs->entries.size(), c.registered ? 0 : 1) << f.dialogs->texts().join(u',').toStdString();
    }
}

TEST(FaultEntryWindow, AnUnregisteredNumberIsSavedOnlyWhenTheUserSaysSo)
{
    const QString question = QStringLiteral("设备编号Z99不在设备信息表中，仍要保存吗？");
    // A fresh fixture per answer, so the log starts empty each time.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        FaultEntryFixture f;
        f.window->show();
        f.dialogs->confirmReplies = {answer};
        f.enter({"白班", " Z99 ", "漏油", "4", "2"});
        f.save->click();
        ASSERT_EQ(f.dialogs->entries.size(), 1);
        EXPECT_EQ(f.dialogs->entries[0].kind, QStringLiteral("confirm"));
        EXPECT_EQ(f.dialogs->entries[0].text, question);
        if (answer) {
            // A yes saves the number trimmed and returns the window to viewing.
            EXPECT_EQ(lastRecord(), (QVariantList{"2024-06-03", "白班", "Z99", "漏油", 4.0, 2}));
            EXPECT_FALSE(f.save->isEnabled());
        } else {
            // A no writes nothing and leaves the entry open, with the focus and the untrimmed text
            // on the equipment box.
            EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 0);
            EXPECT_TRUE(f.save->isEnabled());
            EXPECT_TRUE(f.focused(f.equipment));
            EXPECT_EQ(f.equipment->currentText(), QStringLiteral(" Z99 "));
        }
    }
}

TEST(FaultEntryWindow, TextWithANulIsRefusedAtItsBox)
{
    // A string with a NUL between A and B.
    const QString nul = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    const struct {
        QString shift, equipment, name;
        const char *focus;
    } cases[] = {
        {nul, QStringLiteral("A01"), QStringLiteral("漏油"), "Combo2"},
        {QStringLiteral("白班"), nul, QStringLiteral("漏油"), "Combo3"},
        {QStringLiteral("白班"), QStringLiteral("A01"), nul, "Text2"},
    };
    FaultEntryFixture f;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.focus);
        f.dialogs->clear();
        // Default inputs, then the three text boxes replaced so that only one of them holds the
        // NUL.
        f.enter({});
        f.shift->setEditText(c.shift);
        f.equipment->setEditText(c.equipment);
        f.name->setEditText(c.name);
        f.save->click();
        // The single warning names the NUL, and the focus goes to the box holding it.
        EXPECT_EQ(f.dialogs->texts(), QStringList{QStringLiteral("文本中含有空字符")});
        EXPECT_TRUE(f.focused(f.window->findChild<QWidget *>(QString::fromUtf8(c.focus))));
    }
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 0);
    EXPECT_EQ(f.database.count(QStringLiteral("故障字段表")), 3);
}

TEST(FaultEntryWindow, ASaveWaitingForAnotherProcessShowsThatItWaitsAndStaysPainted)
{
    FaultEntryFixture f;
    // Installs the indicator whose step is fetched below; the panel text is set so it can be
    // checked as restored after the wait.
    ui::installBusyWaitIndicator();
    ui::ProgressPanel::instance().setText(QStringLiteral("就绪"));
    f.window->show();
    QElapsedTimer shown;
    shown.start();
    // Waits up to 10 seconds for the window to be exposed, so paint events can happen during the
    // wait.
    while (!(f.window->windowHandle() && f.window->windowHandle()->isExposed()) && shown.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    // Another process holds the write lock for a while.
    const QString name = QStringLiteral("other-process");
    {
        // A second SQLite connection on the fixture's file. BEGIN IMMEDIATE takes the write lock,
        // so the window's save has to wait.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(f.database.path());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

        bool released = false;
        bool busyPointer = false;
        QString panel;
        int paints = 0;
        // Counts paint events on the time box and lets each one through by returning false.
        struct PaintCounter : QObject {
            int *count;
            explicit PaintCounter(int *c) : count(c) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++*count;
                return false;
            }
        } counter(&paints);
        f.time->installEventFilter(&counter);
        // Only painting runs during a wait (no timer), so the other process lets go from a step.
        const db::BusyWaitObserver indicatorStep = db::setBusyWaitObserver(nullptr);
        int steps = 0;
        // On the first step the time box is asked to repaint, so a paint during the wait shows the
        // window stays painted. At the eighth step the busy pointer and the panel text are
        // sampled, and then the other connection rolls back, releasing the lock.
        db::setBusyWaitObserver([&] {
            if (++steps == 1)
                f.time->update();
            indicatorStep();
            if (steps == 8) {
                busyPointer = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
                panel = ui::ProgressPanel::instance().text();
                QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
                released = true;
            }
        });
        f.enter({"夜班", "A01", "漏油", "1.5", "1"});
        f.save->click();

        // Puts the indicator's own step back.
        db::setBusyWaitObserver(indicatorStep);
        EXPECT_TRUE(released);
        EXPECT_TRUE(busyPointer);
        EXPECT_EQ(panel, QStringLiteral("数据库忙，正在等待…"));
        EXPECT_GT(paints, 0);
        EXPECT_TRUE(f.dialogs->entries.isEmpty()) << f.dialogs->texts().join(u',').toStdString();
        EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 1);

        // Once the wait is over, pointer and panel are as they were.
        QElapsedTimer waited;
        waited.start();
        // Waits up to 3 seconds for the override cursor to be removed.
        while (QApplication::overrideCursor() && waited.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(QApplication::overrideCursor());
        EXPECT_EQ(ui::ProgressPanel::instance().text(), QStringLiteral("就绪"));
        // The filter is removed before counter goes out of scope.
        f.time->removeEventFilter(&counter);
        other.close();
    }
    // The other connection was closed and its QSqlDatabase handles destroyed with the block above,
    // before removeDatabase, which expects none still in use.
    QSqlDatabase::removeDatabase(name);
}

namespace {
// A press and release through the window system at the centre of `target`, as a mouse gives them:
// while a candidate list is open, the click first meets that list.
void realClick(QWidget *target)
{
    // Finds the top-level window and maps the target's centre into it, then clicks on its QWindow.
    // The event goes through the window system, so an open candidate list sees it first.
    QWidget *top = target->window();
    const QPoint at = target->mapTo(top, target->rect().center());
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

// Keys through the window system: they reach the focused box, or an open candidate list first.
void realType(QWidget *window, const QString &text)
{
    // Each character is a key click on the top window's QWindow; the key code is its upper-case
    // form and the text is the character itself.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key(ch.toUpper().unicode()), QString(ch),
                            Qt::NoModifier);
    QApplication::processEvents();
}

void realKey(QWidget *window, Qt::Key key)
{
    // Same route for a single named key such as Return, Tab or Down, with events processed after
    // it.
    QTest::keyClick(window->windowHandle(), key);
    QApplication::processEvents();
}

bool candidateListOpen(QComboBox *box)
{
    // False when the box has no completer; otherwise, whether its popup is visible.
    return box->lineEdit()->completer() && box->lineEdit()->completer()->popup()->isVisible();
}
} // namespace

TEST(FaultEntryWindow, AClickOutsideAnOpenCandidateListReachesWhatItWasAimedAt)
{
    FaultEntryFixture f;
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    // Each case opens a candidate list by typing, clicks elsewhere, then types on. The click must
    // close the list, leave the first box's text as typed, and move the focus to the clicked
    // input.
    const struct {
        const char *box;     // typed into, opening its candidate list
        const char *typed;
        const char *clicked; // then a click here
        const char *next;    // and what is typed next lands there
    } cases[] = {
        {"Combo3", "A0", "Text1", "1.5"},
        {"Text2", "漏", "Text1", "2"},
        {"Text2", "B", "Combo3", "A01"},
        {"Combo3", "B", "Text2", "异响"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        f.add->click();
        auto *box = f.window->findChild<QComboBox *>(QString::fromUtf8(c.box));
        auto *target = f.window->findChild<QWidget *>(QString::fromUtf8(c.clicked));
        ASSERT_TRUE(box && target);
        // Typed with direct key events, which opens the box's candidate list.
        FaultEntryFixture::type(box, QString::fromUtf8(c.typed));
        QApplication::processEvents(); // the list is shown before the user reaches for the mouse
        ASSERT_TRUE(candidateListOpen(box));
        realClick(target);
        EXPECT_FALSE(candidateListOpen(box));
        realType(f.window.get(), QString::fromUtf8(c.next));
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.typed));
        auto *targetBox = qobject_cast<QComboBox *>(target);
        const QString landed = targetBox ? targetBox->currentText() : static_cast<QLineEdit *>(target)->text();
        EXPECT_EQ(landed, QString::fromUtf8(c.next));
        // Undoes the entering state by hand, disabling 保存 and enabling 添加, so the next case's
        // add->click opens a fresh entry.
        f.window->findChild<QPushButton *>(QStringLiteral("Command2"))->setEnabled(false);
        f.add->setEnabled(true);
    }
}

TEST(FaultEntryWindow, AClickOnSaveWhileACandidateListIsOpenSaves)
{
    FaultEntryFixture f;
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    // The name is left blank, and 漏 is then typed so that candidates such as 漏油 are listed.
    f.enter({"夜班", "A01", "", "1", "1"});
    FaultEntryFixture::type(f.name, QStringLiteral("漏"));
    QApplication::processEvents();
    ASSERT_TRUE(candidateListOpen(f.name));
    // The click reaches 保存 and saves 漏 as typed, not a candidate.
    realClick(f.save);
    EXPECT_TRUE(f.dialogs->entries.isEmpty()) << f.dialogs->texts().join(u',').toStdString();
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 1);
    EXPECT_EQ(lastRecord().value(3), QStringLiteral("漏"));
}

TEST(FaultEntryWindow, RecordsAreEnteredWithTheKeyboardAlone)
{
    FaultEntryFixture f;
    f.window->show();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    // The focus starts on 添加 when the window opens.
    EXPECT_TRUE(f.focused(f.add)); // the keyboard starts at 添加
    const struct {
        const char *equipment, *name, *time, *count;
    } records[] = {{"A01", "漏油", "1.5", "2"}, {"B02", "异响", "0.5", ""}, {"a01", "新故障", "3", "3"}};
    QWidget *window = f.window.get();
    for (const auto &r : records) {
        SCOPED_TRACE(r.equipment);
        // Return on 添加 opens the form with the focus on the equipment box.
        realKey(window, Qt::Key_Return); // on 添加
        ASSERT_TRUE(f.focused(f.equipment));
        realType(window, QString::fromUtf8(r.equipment));
        realKey(window, Qt::Key_Tab); // leaves the candidate list and the box, text as typed
        ASSERT_TRUE(f.focused(f.name));
        realType(window, QString::fromUtf8(r.name));
        realKey(window, Qt::Key_Tab);
        ASSERT_TRUE(f.focused(f.time));
        realType(window, QString::fromUtf8(r.time));
        if (*r.count) {
            realKey(window, Qt::Key_Tab);
            ASSERT_TRUE(f.focused(f.count));
            // Selects the default 1 so the typed count replaces it.
            f.count->lineEdit()->selectAll();
            realType(window, QString::fromUtf8(r.count));
        }
        realKey(window, Qt::Key_Return); // saves from the box it is in
        EXPECT_TRUE(f.dialogs->entries.isEmpty()) << f.dialogs->texts().join(u',').toStdString();
        EXPECT_TRUE(f.focused(f.add));
        EXPECT_FALSE(f.save->isEnabled());
    }
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), 3);
    EXPECT_EQ(lastRecord(), (QVariantList{QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), "夜班", "A01",
                                          "新故障", 3.0, 3}));
}

TEST(FaultEntryWindow, EnterSavesFromEveryBoxAndPressesAFocusedButton)
{
    FaultEntryFixture f;
    f.window->show();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    // Enter is tried from each input and from 保存; each press saves one row and returns the focus
    // to 添加.
    const char *boxes[] = {"DTPicker1", "Combo2", "Combo3", "Text2", "Text1", "Combo1", "Command2"};
    qint64 saved = 0;
    for (const char *box : boxes) {
        SCOPED_TRACE(box);
        f.enter({"夜班", "A01", "漏油", "1", "1"});
        f.window->findChild<QWidget *>(QString::fromUtf8(box))->setFocus();
        // Key_Enter here is the keypad key; the presses below use Return.
        realKey(f.window.get(), Qt::Key_Enter);
        EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), ++saved);
        EXPECT_TRUE(f.focused(f.add));
    }
    // Enter on 添加 opens the form; Enter on 退出 closes the window.
    realKey(f.window.get(), Qt::Key_Return);
    EXPECT_TRUE(f.save->isEnabled());
    f.window->findChild<QPushButton *>(QStringLiteral("Command3"))->setFocus();
    // The form opened above is left unsaved: the window closes and the row count stays the same.
    realKey(f.window.get(), Qt::Key_Return);
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), saved);
}

TEST(FaultEntryWindow, EnterInAnOpenCandidateListTakesTheTextAsItStands)
{
    FaultEntryFixture f;
    // A02 joins A01 as a candidate for A0, and reopening loads it.
    f.database.addEquipment(QStringLiteral("A02"), QStringLiteral("钻床"));
    f.open();
    f.window->show();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    // Typed and Enter: the typed text is saved. Arrowed to an entry and Enter: the entry is taken,
    // nothing saved yet; the next Enter saves it.
    const struct {
        // With no arrow, Return saves A0 as typed, after a confirmation answered yes. One Down
        // selects A01 and two select A02; that Return only takes the entry and leaves the focus on
        // the box, and a second Return saves.
        int arrowsDown;
        const char *stored;
        int entersToSave;
    } cases[] = {{0, "A0", 1}, {1, "A01", 2}, {2, "A02", 2}};
    qint64 saved = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // Every case answers yes, which the unregistered A0 needs.
        f.dialogs->confirmReplies = {true};
        f.enter({"夜班", "", "漏油", "1", "1"});
        // Puts the focus on the equipment box so realType's keys reach it and open its list.
        f.equipment->setFocus();
        realType(f.window.get(), QStringLiteral("A0"));
        ASSERT_TRUE(candidateListOpen(f.equipment));
        for (int i = 0; i < c.arrowsDown; ++i)
            realKey(f.window.get(), Qt::Key_Down);
        realKey(f.window.get(), Qt::Key_Return);
        EXPECT_FALSE(candidateListOpen(f.equipment));
        if (c.entersToSave == 2) {
            EXPECT_EQ(f.equipment->currentText(), QString::fromUtf8(c.stored));
            EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), saved);
            EXPECT_TRUE(f.focused(f.equipment));
            realKey(f.window.get(), Qt::Key_Return);
        }
        EXPECT_EQ(f.database.count(QStringLiteral("故障登记表")), ++saved);
        EXPECT_EQ(lastRecord().value(2).toString(), QString::fromUtf8(c.stored));
    }
}
