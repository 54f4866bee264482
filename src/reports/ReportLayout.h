#pragma once

#include "db/Twips.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

namespace quorin::reports {

// All positions and sizes are in twips (kTwipsPerInch to the inch).

enum class ControlKind { Label, TextBox, Line, Figure };
enum class Alignment { Left, Center, Right };
enum class SectionKind { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter, GroupHeader };

// A font as the layout asks for it; the painter maps the family to an installed one.
struct ReportFont {
    QString family;
    double pointSize = 9;
    bool bold = false;

    bool operator==(const ReportFont &) const = default;
};

ReportFont songTi9();   // 宋体 9 pt, the text of every report
ReportFont heiTi15();   // 黑体 15 pt, the titles

// Draws a figure (a chart) into (0, 0, size), one unit being a pixel of a 96 dpi screen, the way the
// charts draw themselves on screen.
using FigureDrawing = std::function<void(QPainter &painter, const QSizeF &size)>;

struct Control {
    ControlKind kind = ControlKind::Label;
    QString name;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;        // 0 for lines
    QString caption;       // labels; "%p" / "%P" become page number / page count
    bool captionIsData = false; // filled at print time from data: printed as it stands
    QString field;         // text boxes: the bound field, found without regard to letter case
    Alignment alignment = Alignment::Left;
    ReportFont font;
    FigureDrawing figure;  // figures: drawn scaled into the control's rectangle
};

Control label(const QString &name, int left, int top, int width, int height, const QString &caption,
              Alignment alignment = Alignment::Left, const ReportFont &font = songTi9());
// The one page-number form of every report, "第 1 页 / 共 3 页", right-aligned in its box.
inline constexpr const char *kPageNumberForm = "第 %p 页 / 共 %P 页";
Control pageNumberLabel(const QString &name, int left, int top, int width, int height);
Control textBox(const QString &name, int left, int top, int width, int height, const QString &field = {},
                Alignment alignment = Alignment::Left, const ReportFont &font = songTi9());
Control line(const QString &name, int left, int top, int width);
Control figure(const QString &name, int left, int top, int width, int height, FigureDrawing drawing);

struct Section {
    SectionKind kind = SectionKind::Detail;
    QString name;
    int height = 0;
    QList<Control> controls;
};

// What a report does when it starts, before its first layout.
enum class StartupAction { None, FitWidthToPage };

struct ReportLayout {
    QString name;            // arp_…
    QString title;           // the printed title, also the PDF document title
    QString previewCaption;  // caption of the preview window
    int leftMargin = 1440;
    int rightMargin = 1440;
    int topMargin = 1440;
    int bottomMargin = 1440;
    int reportWidth = 0;
    StartupAction startup = StartupAction::None;
    QList<Section> sections; // one of each kind
    // With a group header section: the field whose change starts a group (compared as text).
    QString groupField;

    // Found without regard to letter case; nullptr when there is none.
    Section *section(const QString &name);
    const Section *section(const QString &name) const;
    Section *section(SectionKind kind);
    const Section *section(SectionKind kind) const;

    // Set every label / text box of that name in that section; returns how many were set
    // (0 when the section or the control does not exist; other kinds are left alone).
    int setLabelCaption(const QString &sectionName, const QString &labelName, const QString &caption);
    int bindTextBox(const QString &sectionName, const QString &textBoxName, const QString &field);

    // First control of that name (letter case ignored) in any section, for reading back.
    const Control *control(const QString &name) const;
};

// The width a report gets when it fits itself to a page: page width − left − right − 3 twips.
int fittedReportWidth(const ReportLayout &layout, int pageWidthTwips);

// Runs the layout's start-up action for a page of that width.
void initializeReport(ReportLayout &layout, int pageWidthTwips);

} // namespace quorin::reports
