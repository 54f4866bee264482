/*
 * Checks the three built-in report layouts against their designed geometry in twips, then the
 * helpers that change them: refitting the width to the paper, reading paper size from a printer,
 * filling captions and field bindings, and resolving and shrinking the Chinese fonts. Each layout
 * test builds a fresh layout from its factory, so no test sees another test's changes.
 * checkControls compares a whole section against a table of Expected rows, and checkTitle checks
 * the title label together with layout.title. The one-letter constants only shorten those tables.
 */
#include "reports/ReportEngine.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace quorin;
using namespace quorin::reports;

namespace {

// One row of an expected-control table, with the rectangle in twips relative to its section. The
// caption is compared only for labels and the alignment only for controls other than lines, so
// text-box and line rows carry an empty caption and Left as filler.
struct Expected {
    const char *name;
    ControlKind kind;
    int left, top, width, height;
    const char *caption;
    Alignment alignment;
};

// Requires the section to exist, to have the given height and to hold exactly as many controls as
// listed, then finds each listed control by name. Because the count must match and every name must
// be found, an extra control, a missing one or a renamed one fails the test.
void checkControls(const ReportLayout &layout, const QString &sectionName, int height,
                   std::initializer_list<Expected> expected)
{
    // Every failure below is tagged with the section name, and the nested trace adds the control
    // name.
    SCOPED_TRACE(sectionName.toStdString());
    const Section *section = layout.section(sectionName);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->height, height);
    // The cast is needed because initializer_list::size returns size_t while the control list's
    // size is qsizetype.
    ASSERT_EQ(section->controls.size(), qsizetype(expected.size()));
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.name);
        const Control *found = nullptr;
        // The name match here is case-sensitive, and if two controls share a name, the last one
        // wins.
        for (const Control &c : section->controls) {
            if (c.name == QString::fromUtf8(e.name))
                found = &c;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->kind, e.kind);
        EXPECT_EQ(found->left, e.left);
        EXPECT_EQ(found->top, e.top);
        EXPECT_EQ(found->width, e.width);
        EXPECT_EQ(found->height, e.height);
        if (e.kind == ControlKind::Label) {
            EXPECT_EQ(found->caption, QString::fromUtf8(e.caption));
        }
        // Lines draw no text, so their alignment and font are not checked.
        if (e.kind != ControlKind::Line) {
            EXPECT_EQ(found->alignment, e.alignment);
            // The expected font is heiTi15 only for a control whose caption equals layout.title.
            // The title label therefore also passes when it is listed among its section's
            // controls, as in FaultCycleAsDesigned.
            EXPECT_EQ(found->font, found->caption == layout.title ? heiTi15() : songTi9())
                << "the title is 黑体 15 pt, every other text 宋体 9 pt";
        }
    }
}

constexpr auto Lbl = ControlKind::Label;
constexpr auto Box = ControlKind::TextBox;
constexpr auto Ln = ControlKind::Line;
constexpr auto L = Alignment::Left;
constexpr auto C = Alignment::Center;
constexpr auto R = Alignment::Right;

// Finds the title control by name anywhere in the layout. It checks that layout.title holds the
// same caption, because checkControls picks the expected font by comparing captions with that
// title.
void checkTitle(const ReportLayout &layout, const char *name, int left, int top, int width, int height,
                const char *caption)
{
    const Control *title = layout.control(QString::fromUtf8(name));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->caption, QString::fromUtf8(caption));
    EXPECT_EQ(layout.title, QString::fromUtf8(caption));
    EXPECT_EQ(title->font, heiTi15());
    EXPECT_EQ(title->alignment, Alignment::Left);
    EXPECT_EQ(QRect(title->left, title->top, title->width, title->height), QRect(left, top, width, height));
}

} // namespace

TEST(Layouts, FaultFrequencyAsDesigned)
{
    const ReportLayout r = makeFaultFrequencyReport();
    EXPECT_EQ(r.name, QStringLiteral("arp_故障频率"));
    EXPECT_EQ(r.previewCaption, QStringLiteral("故障频率统计表"));
    EXPECT_EQ(r.reportWidth, 8430);
    // All four margins are 1440 twips, one inch each.
    EXPECT_EQ(QList<int>({r.leftMargin, r.rightMargin, r.topMargin, r.bottomMargin}), QList<int>({1440, 1440, 1440, 1440}));
    checkTitle(r, "Label2", 2268, 0, 3552, 330, "设备故障频率统计报表");
    // Section names differ in case from layout to layout. Lookup by name ignores case, as
    // SectionsAreFoundByKindAndByNameInAnyCase shows.
    const Section *rh = r.section(QStringLiteral("section4"));
    ASSERT_NE(rh, nullptr);
    EXPECT_EQ(rh->kind, SectionKind::ReportHeader);
    EXPECT_EQ(rh->height, 765);
    checkControls(r, QStringLiteral("Section2"), 285,
                  {{"Label6", Lbl, 615, 0, 900, 240, "故障类型", C},
                   {"Label4", Lbl, 3600, 0, 795, 240, "故障时间", R},
                   {"Label5", Lbl, 5565, 15, 795, 240, "故障次数", R},
                   {"Line2", Ln, 135, 285, 8055, 0, "", L}});
    checkControls(r, QStringLiteral("Section1"), 345,
                  {{"txt_lx", Box, 585, 45, 2565, 285, "", L},
                   {"txt_shijian", Box, 3555, 45, 930, 285, "", C},
                   {"txt_cishu", Box, 5565, 45, 930, 285, "", C},
                   {"Line3", Ln, 135, 345, 8055, 0, "", L}});
    checkControls(r, QStringLiteral("section3"), 510,
                  {{"vartotalcs", Lbl, 405, 15, 7785, 225, "", C},
                   {"Label3", Lbl, 405, 270, 7785, 225, "第 %p 页 / 共 %P 页", R}});
    // A height of zero means the report footer section exists but takes no space.
    EXPECT_EQ(r.section(SectionKind::ReportFooter)->height, 0);
    // These controls are looked up across the whole layout, so the test does not fix which section
    // holds them.
    const Control *vardate = r.control(QStringLiteral("vardate"));
    ASSERT_NE(vardate, nullptr);
    EXPECT_EQ(QRect(vardate->left, vardate->top, vardate->width, vardate->height), QRect(5325, 420, 2835, 300));
    const Control *varws = r.control(QStringLiteral("varws"));
    ASSERT_NE(varws, nullptr);
    EXPECT_EQ(QRect(varws->left, varws->top, varws->width, varws->height), QRect(405, 450, 2100, 270));
    const Control *line1 = r.control(QStringLiteral("Line1"));
    ASSERT_NE(line1, nullptr);
    EXPECT_EQ(QList<int>({line1->left, line1->top, line1->width}), QList<int>({135, 735, 8055}));
}

TEST(Layouts, EquipmentRankingAsDesigned)
{
    const ReportLayout r = makeEquipmentRankingReport();
    EXPECT_EQ(r.name, QStringLiteral("arp_单机台排名"));
    EXPECT_EQ(r.previewCaption, QStringLiteral("设备单机台故障排名报表"));
    EXPECT_EQ(r.reportWidth, 8310);
    checkTitle(r, "Label2", 2835, 0, 3555, 330, "设备单机台故障排名报表");
    // This layout has no varws control at all, and looking up an absent name returns null.
    EXPECT_EQ(r.control(QStringLiteral("varws")), nullptr);
    checkControls(r, QStringLiteral("SECTION2"), 315,
                  {{"Label6", Lbl, 1125, 30, 1185, 240, "设备编号", C},
                   {"Label4", Lbl, 3390, 30, 1095, 240, "故障时间", C},
                   {"Label5", Lbl, 5370, 15, 885, 240, "故障次数", C},
                   {"Line3", Ln, 150, 270, 8055, 0, "", L}});
    checkControls(r, QStringLiteral("Section1"), 360,
                  {{"txt_sb", Box, 1125, 30, 1125, 285, "", C},
                   {"txt_shijian", Box, 3390, 30, 1125, 285, "", C},
                   {"txt_cishu", Box, 5295, 30, 1140, 285, "", C},
                   {"Line2", Ln, 150, 315, 8055, 0, "", L}});
    checkControls(r, QStringLiteral("section3"), 510,
                  {{"vartotalcs", Lbl, 405, 15, 7785, 225, "", C},
                   {"Label3", Lbl, 405, 270, 7785, 225, "第 %p 页 / 共 %P 页", R}});
    EXPECT_EQ(r.section(QStringLiteral("section4"))->height, 780);
    // Unlike the other two layouts, the ranking's report footer is not empty but 75 twips high.
    EXPECT_EQ(r.section(SectionKind::ReportFooter)->height, 75);
}

TEST(Layouts, FaultCycleAsDesigned)
{
    const ReportLayout r = makeFaultCycleReport();
    EXPECT_EQ(r.name, QStringLiteral("arp_故障周期"));
    EXPECT_EQ(r.previewCaption, QStringLiteral("故障周期统计"));
    EXPECT_EQ(r.leftMargin, 500);
    EXPECT_EQ(r.rightMargin, 400);
    // The title label sits in section4 and is listed again in that section's table below, where
    // its font is checked as the title font.
    checkTitle(r, "Label1", 3900, 60, 3555, 330, "设备故障周期统计报表");
    checkControls(r, QStringLiteral("section4"), 1005,
                  {{"Label1", Lbl, 3900, 60, 3555, 330, "设备故障周期统计报表", L},
                   {"varws", Lbl, 105, 630, 6465, 270, "", L},
                   {"vardate", Lbl, 7905, 645, 2835, 300, "", L}});
    checkControls(r, QStringLiteral("section2"), 360,
                  {{"Label2", Lbl, 60, 45, 675, 240, "序号", C},
                   {"Label3", Lbl, 885, 60, 885, 240, "故障类型", C},
                   {"Label4", Lbl, 3300, 45, 1185, 240, "平均故障周期", C},
                   {"Label5", Lbl, 4500, 45, 1185, 240, "平均停机时间", C},
                   {"Label6", Lbl, 5685, 45, 1185, 240, "最短故障周期", C},
                   {"Label7", Lbl, 6855, 45, 1185, 240, "最长故障周期", C},
                   {"Label8", Lbl, 8070, 45, 855, 240, "样本数量", C},
                   {"Label9", Lbl, 8940, 45, 885, 240, "比例关系", C},
                   {"Label10", Lbl, 9840, 45, 885, 240, "受控状态", C},
                   {"Line1", Ln, 30, 330, 10695, 0, "", L}});
    checkControls(r, QStringLiteral("section1"), 315,
                  {{"txt_xh", Box, 30, 60, 720, 255, "", C},
                   {"txt_gzlx", Box, 795, 60, 2610, 255, "", L},
                   {"txt_pjgzsj", Box, 3597, 60, 720, 255, "", C},
                   {"txt_pjtjsj", Box, 4497, 60, 1140, 255, "", C},
                   {"txt_mingzzq", Box, 5682, 60, 1140, 255, "", C},
                   {"txt_maxgzzq", Box, 6852, 60, 1140, 255, "", C},
                   {"txt_tjybsl", Box, 7992, 60, 915, 255, "", C},
                   {"txt_blgx", Box, 8952, 60, 900, 255, "", C},
                   {"txt_sfsk", Box, 9882, 60, 825, 255, "", C},
                   {"Line2", Ln, 30, 300, 10695, 0, "", L}});
    checkControls(r, QStringLiteral("Section3"), 225,
                  {{"vartotalcs", Lbl, 315, 0, 5925, 225, "", C},
                   {"Label11", Lbl, 7740, 0, 3000, 225, "第 %p 页 / 共 %P 页", R}});
    // The report footer of this layout is found by the name Section5 and has no height.
    EXPECT_EQ(r.section(QStringLiteral("Section5"))->height, 0);
    EXPECT_EQ(r.section(QStringLiteral("Section5"))->kind, SectionKind::ReportFooter);
}

TEST(Layouts, SectionsAreFoundByKindAndByNameInAnyCase)
{
    const ReportLayout r = makeFaultCycleReport();
    // Lookup by name ignores case and returns the same pointer as lookup by kind, so both reach
    // one stored section.
    EXPECT_EQ(r.section(QStringLiteral("SECTION4")), r.section(SectionKind::ReportHeader));
    EXPECT_EQ(r.section(QStringLiteral("section2")), r.section(SectionKind::PageHeader));
    EXPECT_EQ(r.section(QStringLiteral("sEcTiOn1")), r.section(SectionKind::Detail));
    EXPECT_EQ(r.section(QStringLiteral("section3")), r.section(SectionKind::PageFooter));
    EXPECT_EQ(r.section(QStringLiteral("section5")), r.section(SectionKind::ReportFooter));
    // A name that matches no section gives nullptr.
    EXPECT_EQ(r.section(QStringLiteral("section6")), nullptr);
    // makeReport matches report names without regard to case and returns the layout under its
    // canonical name. An unknown name gives a layout with no sections.
    EXPECT_EQ(makeReport(QStringLiteral("ARP_故障周期")).name, QStringLiteral("arp_故障周期"));
    EXPECT_TRUE(makeReport(QStringLiteral("arp_无")).sections.isEmpty());
}

TEST(Layouts, WidthRefitOnA4)
{
    // Page sizes are in twips: A4 is 210 mm wide, and at 1440 twips per inch that rounds to 11906.
    const int a4 = PageGeometry::a4().width;
    ASSERT_EQ(a4, 11906);
    ReportLayout cycle = makeFaultCycleReport();
    initializeReport(cycle, a4);
    // The refitted width is the page width less both margins less 3. For the cycle report that is
    // 11906 − 500 − 400 − 3 = 11003, and for the frequency report 11906 − 1440 − 1440 − 3 = 9023.
    EXPECT_EQ(cycle.reportWidth, 11003);
    // The rules end inside the refitted width.
    EXPECT_EQ(cycle.control(QStringLiteral("Line2"))->left + cycle.control(QStringLiteral("Line2"))->width, 10725);

    ReportLayout frequency = makeFaultFrequencyReport();
    initializeReport(frequency, a4);
    EXPECT_EQ(frequency.reportWidth, a4 - 1440 - 1440 - 3);

    ReportLayout ranking = makeEquipmentRankingReport();
    initializeReport(ranking, a4);
    // The ranking keeps its designed width of 8310 after being refitted to A4.
    EXPECT_EQ(ranking.reportWidth, 8310);
}

TEST(Layouts, DefaultPaperIsA4WithoutAPrinter)
{
    // With no default printer the paper falls back to A4. With a printer present, only a positive
    // width is required, since the test cannot know that printer's paper.
    const PageGeometry paper = defaultPrinterPageGeometry();
    if (QPrinterInfo::defaultPrinter().isNull())
        EXPECT_EQ(paper, PageGeometry::a4());
    else
        EXPECT_GT(paper.width, 0);
    // A null printer also gives A4.
    EXPECT_EQ(pageGeometryOf(nullptr), PageGeometry::a4());
}

TEST(Layouts, PaperOfAPrinterInTwips)
{
    // PDF output needs no installed printer, so this test runs on any machine.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Letter is 8.5 × 11 inches, and at 1440 twips per inch that gives 12240 × 15840.
    EXPECT_EQ(pageGeometryOf(&printer), (PageGeometry{11906, 16838}));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    EXPECT_EQ(pageGeometryOf(&printer), (PageGeometry{12240, 15840}));
    printer.setPageOrientation(QPageLayout::Landscape);
    // Landscape swaps width and height, so the geometry follows the orientation and not just the
    // paper size.
    EXPECT_EQ(pageGeometryOf(&printer), (PageGeometry{15840, 12240}));
}

TEST(Layouts, StatisticsReportLabelsAndBindings)
{
    StatisticsReportInputs inputs;
    inputs.start = QDate(2006, 3, 1);
    inputs.end = QDate(2006, 3, 31);
    inputs.rankedCountText = QStringLiteral("20");
    inputs.recordCount = 35;
    inputs.totalHours = QStringLiteral("37.5");
    inputs.totalCount = QStringLiteral("41");
    inputs.rowCount = 20;
    inputs.rowUnit = QStringLiteral("种故障类型");
    // With rowsAreAll false, the varws caption reads as a ranked top-N built from rankedCountText
    // and rowUnit.
    inputs.rowsAreAll = false;

    ReportLayout frequency = makeFaultFrequencyReport();
    // The three field names bind, in order, to the layout's three detail text boxes, while the
    // labels take their captions from the inputs.
    fillStatisticsReport(frequency, inputs, {QStringLiteral("故障字段"), QStringLiteral("累计时间"), QStringLiteral("累计次数")});
    EXPECT_EQ(frequency.control(QStringLiteral("vardate"))->caption, QStringLiteral("2006-03-01 至 2006-03-31"));
    EXPECT_EQ(frequency.control(QStringLiteral("varws"))->caption, QStringLiteral("统计前20位故障类型"));
    // The totals caption combines rowCount with rowUnit, recordCount, totalHours and totalCount,
    // in that order.
    EXPECT_EQ(frequency.control(QStringLiteral("vartotalcs"))->caption,
              QStringLiteral("列出 20 种故障类型，记录 35 条，累计故障时间 37.5 小时，累计故障次数 41 次"));
    EXPECT_EQ(frequency.control(QStringLiteral("txt_lx"))->field, QStringLiteral("故障字段"));
    EXPECT_EQ(frequency.control(QStringLiteral("txt_shijian"))->field, QStringLiteral("累计时间"));
    EXPECT_EQ(frequency.control(QStringLiteral("txt_cishu"))->field, QStringLiteral("累计次数"));
    EXPECT_EQ(frequency.control(QStringLiteral("Label4"))->caption, QStringLiteral("故障时间")) << "fixed labels untouched";

    ReportLayout ranking = makeEquipmentRankingReport();
    fillStatisticsReport(ranking, inputs, {QStringLiteral("设备编号"), QStringLiteral("累计时间"), QStringLiteral("累计次数")});
    EXPECT_EQ(ranking.control(QStringLiteral("txt_sb"))->field, QStringLiteral("设备编号"));
    EXPECT_EQ(ranking.control(QStringLiteral("txt_cishu"))->field, QStringLiteral("累计次数"));
    EXPECT_EQ(ranking.control(QStringLiteral("vardate"))->caption, QStringLiteral("2006-03-01 至 2006-03-31"));

    // A ranking laid out with its data shows the bound columns.
    const db::RecordSet data({QStringLiteral("设备编号"), QStringLiteral("累计时间"), QStringLiteral("累计次数")},
                             {{QStringLiteral("CNC-01"), 12.5, qlonglong(7)}});
    const LaidOutReport report = layOutReport(ranking, data, PageGeometry::a4());
    QStringList shown;
    // Text boxes of record 0 are collected in placement order, and the expected list shows that
    // this order follows the detail section's control order.
    for (const PlacedItem &item : report.pages[0].items) {
        if (item.record == 0 && item.kind == ControlKind::TextBox)
            shown << item.text;
    }
    EXPECT_EQ(shown, QStringList({QStringLiteral("CNC-01"), QStringLiteral("12.5"), QStringLiteral("7")}));
}

TEST(Layouts, SettingCaptionsTouchesOnlyThatKindInThatSection)
{
    ReportLayout r = makeFaultCycleReport();
    // setLabelCaption returns how many controls it changed. Control names match without regard to
    // case, but only within the named section, so vardate gives 0 in section3 and 1 in section4.
    EXPECT_EQ(r.setLabelCaption(QStringLiteral("section3"), QStringLiteral("VARDATE"), QStringLiteral("x")), 0);
    EXPECT_EQ(r.setLabelCaption(QStringLiteral("section4"), QStringLiteral("VARDATE"), QStringLiteral("x")), 1);
    EXPECT_EQ(r.control(QStringLiteral("vardate"))->caption, QStringLiteral("x"));
    // bindTextBox ignores a line and setLabelCaption ignores a text box, each returning 0. An
    // unknown section also gives 0.
    EXPECT_EQ(r.bindTextBox(QStringLiteral("section1"), QStringLiteral("Line2"), QStringLiteral("ID")), 0);
    EXPECT_EQ(r.setLabelCaption(QStringLiteral("section1"), QStringLiteral("txt_xh"), QStringLiteral("x")), 0);
    EXPECT_EQ(r.setLabelCaption(QStringLiteral("nosection"), QStringLiteral("vardate"), QStringLiteral("x")), 0);
}

TEST(Fonts, ChineseFamiliesResolveToInstalledFontsWithChineseGlyphs)
{
    for (const ReportFont &requested : {songTi9(), heiTi15()}) {
        // installedFamily maps each requested family to a name that QFontDatabase must report as
        // installed.
        const QString family = installedFamily(requested.family);
        EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
        const QFont font = toQFont(requested);
        // The font's pixel size is given in twips, pointSize × 20, so 9 pt becomes 180 and 15 pt
        // becomes 300.
        EXPECT_EQ(font.pixelSize(), int(requested.pointSize * 20));
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid());
        // Each sampled character must be in the resolved font itself, so a family that exists but
        // lacks these glyphs still fails.
        for (const QChar ch : QStringLiteral("设备故障周期统计报表受控页至"))
            EXPECT_TRUE(raw.supportsCharacter(ch)) << family.toStdString();
    }
}

TEST(Fonts, LongTextShrinksToItsBoxAndIsNeverCut)
{
    // The box is 720 twips, half an inch, wide.
    const int width = 720;
    const FittedText shortText = fitText(QStringLiteral("12.5"), songTi9(), width);
    // Short text that fits keeps the full 9 pt size of 180 twips and stays on one line.
    EXPECT_EQ(shortText.font.pixelSize(), 180);
    EXPECT_FALSE(shortText.wrapped);

    const QString longer = QStringLiteral("123.456789012"); // more than a field's 10 characters
    // Too wide at 180, the font shrinks until the measured advance fits within 720, but never
    // below kMinimumTextTwips, and the text stays on one line.
    const FittedText shrunk = fitText(longer, songTi9(), width);
    EXPECT_FALSE(shrunk.wrapped);
    EXPECT_LT(shrunk.font.pixelSize(), 180);
    EXPECT_GE(shrunk.font.pixelSize(), kMinimumTextTwips);
    EXPECT_LE(QFontMetricsF(shrunk.font).horizontalAdvance(longer), width);

    const QString huge = QString(40, QChar(u'障'));
    // When the text is too wide even at the minimum size, it wraps at that minimum instead of
    // being cut.
    const FittedText wrapped = fitText(huge, songTi9(), width);
    EXPECT_TRUE(wrapped.wrapped);
    EXPECT_EQ(wrapped.font.pixelSize(), kMinimumTextTwips);
}
