/*
 * Builds report controls and finds sections and controls in a layout. Each factory function fills
 * a Control of one kind; textBox starts from a label and then switches its kind. Lookups by name
 * ignore letter case and return the first match, and lookup by kind returns the first section of
 * that kind. setLabelCaption and bindTextBox change every matching control of their kind in one
 * named section and return how many they changed. initializeReport applies the layout's start-up
 * action to the report width.
 */
#include "reports/ReportLayout.h"

namespace quorin::reports {

ReportFont songTi9()
{
    return ReportFont{QStringLiteral("宋体"), 9, false};
}

ReportFont heiTi15()
{
    return ReportFont{QStringLiteral("黑体"), 15, false};
}

Control label(const QString &name, int left, int top, int width, int height, const QString &caption,
              Alignment alignment, const ReportFont &font)
{
    Control c;
    c.kind = ControlKind::Label;
    c.name = name;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.caption = caption;
    c.alignment = alignment;
    c.font = font;
    return c;
}

Control pageNumberLabel(const QString &name, int left, int top, int width, int height)
{
    // The box uses label's default font, songTi9, so the page number prints in 9 pt 宋体.
    return label(name, left, top, width, height, QString::fromUtf8(kPageNumberForm), Alignment::Right);
}

Control textBox(const QString &name, int left, int top, int width, int height, const QString &field,
                Alignment alignment, const ReportFont &font)
{
    // Building on label gives text boxes the same geometry, alignment and font handling, with an
    // empty caption.
    Control c = label(name, left, top, width, height, QString(), alignment, font);
    c.kind = ControlKind::TextBox;
    c.field = field;
    return c;
}

Control line(const QString &name, int left, int top, int width)
{
    // A line keeps the default height 0 and the default font.
    Control c;
    c.kind = ControlKind::Line;
    c.name = name;
    c.left = left;
    c.top = top;
    c.width = width;
    return c;
}

Control figure(const QString &name, int left, int top, int width, int height, FigureDrawing drawing)
{
    Control c;
    c.kind = ControlKind::Figure;
    c.name = name;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.figure = std::move(drawing);
    return c;
}

namespace {
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Writing through a pointer to a QString member lets one loop set any text member; unlike
// setLabelCaption, it does not mark the value as data.
int setControls(ReportLayout &layout, const QString &sectionName, const QString &controlName, ControlKind kind,
                QString Control::*member, const QString &value)
{
    Section *section = layout.section(sectionName);
    if (!section)
        return 0;
    int count = 0;
    for (Control &control : section->controls) {
        // Both kind and name must match, so a label that shares a text box's name is left alone.
        if (control.kind == kind && sameName(control.name, controlName)) {
            control.*member = value;
            ++count;
        }
    }
    return count;
}
} // namespace

Section *ReportLayout::section(const QString &name)
{
    for (Section &s : sections) {
        if (sameName(s.name, name))
            return &s;
    }
    return nullptr;
}

const Section *ReportLayout::section(const QString &name) const
{
    // The const overloads run the same search as the non-const ones and return the result as
    // const.
    return const_cast<ReportLayout *>(this)->section(name);
}

Section *ReportLayout::section(SectionKind kind)
{
    // Only the first section of a kind is found; any later section of the same kind is never
    // returned here.
    for (Section &s : sections) {
        if (s.kind == kind)
            return &s;
    }
    return nullptr;
}

const Section *ReportLayout::section(SectionKind kind) const
{
    return const_cast<ReportLayout *>(this)->section(kind);
}

int ReportLayout::setLabelCaption(const QString &sectionName, const QString &labelName, const QString &caption)
{
    // A caption filled from the user's texts is data: a "%p" typed into a box stays "%p".
    Section *section = this->section(sectionName);
    if (!section)
        return 0;
    int count = 0;
    for (Control &control : section->controls) {
        if (control.kind == ControlKind::Label && sameName(control.name, labelName)) {
            control.caption = caption;
            // With this flag set, the Paginator does not mark the item for page numbers, so "%p"
            // and "%P" in user text print literally.
            control.captionIsData = true;
            ++count;
        }
    }
    return count;
}

int ReportLayout::bindTextBox(const QString &sectionName, const QString &textBoxName, const QString &field)
{
    return setControls(*this, sectionName, textBoxName, ControlKind::TextBox, &Control::field, field);
}

const Control *ReportLayout::control(const QString &name) const
{
    // Sections are searched in list order, so a name used in two sections finds the earlier one.
    for (const Section &s : sections) {
        for (const Control &c : s.controls) {
            if (sameName(c.name, name))
                return &c;
        }
    }
    return nullptr;
}

int fittedReportWidth(const ReportLayout &layout, int pageWidthTwips)
{
    // With A4's 11906 twips and the default 1440 margins, this gives 11906 − 1440 − 1440 − 3 =
    // 9023; the result is not clamped, so margins wider than the page give a negative width.
    return pageWidthTwips - layout.leftMargin - layout.rightMargin - 3;
}

void initializeReport(ReportLayout &layout, int pageWidthTwips)
{
    // Only FitWidthToPage changes anything; with None, reportWidth keeps the value it had.
    if (layout.startup == StartupAction::FitWidthToPage)
        layout.reportWidth = fittedReportWidth(layout, pageWidthTwips);
}

} // namespace quorin::reports
