#include "cli/CycleInputOptions.h"

#include "cli/CliSupport.h"

#include "analysis/AnalysisLists.h"
#include "analysis/AnalysisParameters.h"
#include "db/TextHelpers.h"

namespace quorin::cli {

CycleInputOptions::CycleInputOptions(const QString &minIntervalMeaning)
    : m_from(QStringLiteral("from"),
             QStringLiteral("First day of the period, yyyy-MM-dd (default %1).").arg(dateText(analysis::defaultStartDate())),
             QStringLiteral("DATE")),
      m_to(QStringLiteral("to"), QStringLiteral("Last day of the period, yyyy-MM-dd (default today)."),
           QStringLiteral("DATE")),
      m_minFrequency(QStringLiteral("min-frequency"),
                     QStringLiteral("Records an equipment needs in the period to take part (default %1); read like "
                                    "the window's box: the leading number, rounded half to even (\"2.5\" -> 2).")
                         .arg(QString::fromLatin1(analysis::kDefaultMinFrequencyText)),
                     QStringLiteral("TEXT")),
      m_minInterval(QStringLiteral("min-interval"),
                    QStringLiteral("%1 (default %2); the leading number.")
                        .arg(minIntervalMeaning, QString::fromLatin1(analysis::kDefaultMinIntervalText)),
                    QStringLiteral("TEXT")),
      m_cycle(QStringLiteral("cycle"),
              QStringLiteral("The preventive-maintenance cycle T in days (default %1); the leading number.")
                  .arg(QString::fromLatin1(analysis::kDefaultMaintenanceCycleText)),
              QStringLiteral("TEXT")),
      m_equipment(QStringLiteral("equipment"),
                  QStringLiteral("An equipment number to analyse; repeat for more (default: every equipment)."),
                  QStringLiteral("NO")),
      m_type(QStringLiteral("type"), QStringLiteral("A fault type to analyse; repeat for more (default: every fault type)."),
             QStringLiteral("NAME"))
{
}

QList<QCommandLineOption> CycleInputOptions::options() const
{
    return {m_from, m_to, m_minFrequency, m_minInterval, m_cycle, m_equipment, m_type};
}

bool CycleInputOptions::readInputs(const QCommandLineParser &parser, analysis::CycleAnalysisRequest &request,
                                   QDate &start, QDate &end) const
{
    start = analysis::defaultStartDate();
    end = QDate::currentDate();
    if (!readDate(parser, m_from, start) || !readDate(parser, m_to, end))
        return false;
    request.startDate = dateText(start);
    request.endDate = dateText(end);
    if (parser.isSet(m_minFrequency))
        request.minFrequency = parser.value(m_minFrequency);
    if (parser.isSet(m_minInterval))
        request.minInterval = parser.value(m_minInterval);
    if (parser.isSet(m_cycle))
        request.maintenanceCycle = parser.value(m_cycle);
    return true;
}

bool CycleInputOptions::readSelection(const QCommandLineParser &parser, const QString &command,
                                      const QSqlDatabase &database, analysis::CycleAnalysisRequest &request,
                                      int &exitCode) const
{
    analysis::AnalysisLists lists;
    QString message;
    if (!analysis::loadAnalysisLists(database, lists, message)) {
        printError(message);
        exitCode = kExitDatabaseError;
        return false;
    }
    if (!chooseListEntries(command, lists.equipmentNumbers, parser.values(m_equipment), QStringLiteral("equipment"),
                           request.equipmentNumbers)
        || !chooseListEntries(command, lists.faultTypes, parser.values(m_type), QStringLiteral("fault type"),
                              request.faultTypes)) {
        exitCode = kExitUsage;
        return false;
    }
    request.faultTypeList = lists.faultTypes;
    return true;
}

} // namespace quorin::cli
