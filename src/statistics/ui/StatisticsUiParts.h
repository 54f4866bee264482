#pragma once

#include "db/RecordSet.h"
#include "reports/ReportLayout.h"
#include "statistics/StatisticsCharts.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QPrinter;
class QPushButton;

namespace quorin::ui {

class Grid;

// What the statistics tabs share: the connection they read, and how prints reach the user.
struct StatisticsContext {
    // Chooses and sets up the printer of a chart print; false when the user cancels.
    using PrinterChooser = std::function<bool(QPrinter &)>;
    // Shows a ranking report (the preview by default).
    using ReportPresenter = std::function<void(const reports::ReportLayout &, const db::RecordSet &)>;

    std::function<QSqlDatabase()> database;
    PrinterChooser choosePrinter;
    ReportPresenter presentReport;
};

// The shift box's items.
QStringList shiftChoices();

QComboBox *editableCombo(const QString &name, const QStringList &items, const QString &text, QWidget *parent);
QPushButton *button(const QString &name, const QString &caption, QWidget *parent);
QGroupBox *frame(const QString &name, const QString &caption, QWidget *parent);
Grid *resultGrid(const QString &name, QWidget *parent);
QGroupBox *framedGrid(const QString &frameName, const QString &caption, Grid *grid, QWidget *parent);

// Shows a record set in a grid, striped.
void showStriped(Grid &grid, const db::RecordSet &records);

// While it lives: the busy pointer and "数据处理中，请稍候..." in the status panel, painted before the work starts.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

// A chart drawn by the statistics library's painter: the same drawing as on paper.
class ChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChartWidget(const QString &name, QWidget *parent = nullptr);
    void setChart(const statistics::ChartData &chart);
    const statistics::ChartData &chart() const { return m_chart; }

protected:
    bool event(QEvent *event) override; // tooltips on the points
    void paintEvent(QPaintEvent *event) override;

private:
    statistics::ChartData m_chart;
};

// Prints a chart on the printer the user chooses, then asks the user to check the printer; false
// when nothing was printed. A chart without figures is refused with emptyMessage before any printer
// is asked for.
bool printChartWithChoice(QWidget *parent, const StatisticsContext &context, const statistics::ChartData &chart,
                          const QString &emptyMessage);

} // namespace quorin::ui
