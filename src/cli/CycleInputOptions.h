#pragma once

#include "analysis/CycleAnalysisRun.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace quorin::cli {

// The inputs the analyses of the cycle window share on the command line: the period, the three boxes
// (minimum frequency, minimum interval, cycle T) and the equipment and fault types to analyse.
class CycleInputOptions {
public:
    // minIntervalMeaning: what the minimum interval decides in this analysis, for the help.
    explicit CycleInputOptions(const QString &minIntervalMeaning);

    QList<QCommandLineOption> options() const;

    // The period and the three boxes as typed; false (a line printed) when a date is not one.
    bool readInputs(const QCommandLineParser &parser, analysis::CycleAnalysisRequest &request, QDate &start,
                    QDate &end) const;
    // The equipment and fault types chosen from the data's lists, in list order; false (a line
    // printed, exitCode set) when a list cannot be read or a name is in none.
    bool readSelection(const QCommandLineParser &parser, const QString &command, const QSqlDatabase &database,
                       analysis::CycleAnalysisRequest &request, int &exitCode) const;

private:
    QCommandLineOption m_from;
    QCommandLineOption m_to;
    QCommandLineOption m_minFrequency;
    QCommandLineOption m_minInterval;
    QCommandLineOption m_cycle;
    QCommandLineOption m_equipment;
    QCommandLineOption m_type;
};

} // namespace quorin::cli
