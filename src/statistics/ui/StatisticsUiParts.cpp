/*
 * Builds the shared pieces of the statistics tabs: named combos, buttons, frames and grids, a busy
 * scope, a chart widget and chart printing. Every widget factory sets the objectName it is given
 * and hands the widget to the parent passed in. ChartWidget keeps its own copy of the chart data
 * and hands it to the statistics library for both painting and tooltips, so the screen and the
 * paper share one drawing. Printing goes in a fixed order: check the chart is not empty, let the
 * context choose a printer, print, then show one closing message.
 */
#include "statistics/ui/StatisticsUiParts.h"

#include "statistics/StatisticsQueries.h"
#include "widgets/Dialogs.h"
#include "widgets/EditableCombo.h"
#include "widgets/WindowMemory.h"
#include "widgets/Grid.h"
#include "widgets/ProgressPanel.h"
#include "db/TextHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QToolTip>
#include <QPainter>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

QStringList shiftChoices()
{
    // The third item comes from statistics::kAllShifts, held as UTF-8 bytes, so it needs fromUtf8.
    // The order here is the order the box lists them.
    return {QStringLiteral("夜班"), QStringLiteral("白班"), QString::fromUtf8(statistics::kAllShifts)};
}

QComboBox *editableCombo(const QString &name, const QStringList &items, const QString &text, QWidget *parent)
{
    // Offers the list as the user types, never extends the typed text on its own.
    auto *box = new EditableCombo(name, items, text, parent);
    box->setMinimumWidth(90);
    markRemembered(box); // the shift, the year
    return box;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QGroupBox *frame(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

Grid *resultGrid(const QString &name, QWidget *parent)
{
    auto *grid = new Grid(parent);
    grid->setObjectName(name);
    // Clicking any cell selects its whole row.
    grid->setSelectWholeRows(true);
    return grid;
}

QGroupBox *framedGrid(const QString &frameName, const QString &caption, Grid *grid, QWidget *parent)
{
    // The grid is moved into the frame and fills it through a vertical layout. The caller places
    // the returned frame, not the grid.
    QGroupBox *box = frame(frameName, caption, parent);
    grid->setParent(box);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(grid);
    return box;
}

void showStriped(Grid &grid, const db::RecordSet &records)
{
    grid.bindRecordSet(records);
    grid.setStriped(true);
    // Redraw comes last so the newly bound rows paint with their stripes at once.
    grid.redraw();
}

BusyScope::BusyScope()
{
    // Override cursors stack. Each BusyScope pushes one here and pops one in its destructor, which
    // is why copying is deleted: a copy would pop twice.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressPanel::instance().setText(progressText());
    // The work that follows holds the event loop: let the pointer and the text show first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyScope::~BusyScope()
{
    // The panel is cleared, not restored to any earlier text.
    ProgressPanel::instance().setText(QString());
    QApplication::restoreOverrideCursor();
}

ChartWidget::ChartWidget(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setMinimumSize(360, 240);
    // Together with the palette below, this fills the background white whatever the theme.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

void ChartWidget::setChart(const statistics::ChartData &chart)
{
    // The copy replaces the old chart for both painting and tooltips. update() only schedules the
    // repaint.
    m_chart = chart;
    update();
}

bool ChartWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The chart library maps the pointer position against the widget's current size, so
        // tooltips follow a resized chart.
        const QString tip = statistics::chartToolTip(QSizeF(size()), m_chart, help->pos());
        if (tip.isEmpty()) {
            // No point under the pointer: any tooltip still showing is hidden. Returning true in
            // both branches keeps QWidget's own tooltip handling from running.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void ChartWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    statistics::paintChart(painter, QSizeF(size()), m_chart);
}

bool printChartWithChoice(QWidget *parent, const StatisticsContext &context, const statistics::ChartData &chart,
                          const QString &emptyMessage)
{
    if (chart.isEmpty()) {
        dialogs().message(parent, emptyMessage);
        return false;
    }
    // Landscape and high resolution are set before the dialog, so the user sees them as the
    // defaults. The chart title names the print job.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(chart.title);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!context.choosePrinter(printer))
        return false; // the user cancelled the print dialog: nothing was printed, nothing to confirm
    const bool printed = statistics::printChart(chart, printer);
    // Whatever happened on the way, the user is asked to check the printer.
    dialogs().message(parent, QStringLiteral("请确认打印机正确设置和连接"));
    return printed;
}

} // namespace quorin::ui
