/*
 * Holds the seven command-line options that the cycle analyses share, and moves their values into
 * an analysis::CycleAnalysisRequest in two steps. readInputs needs only the parser and fills in
 * the period and the three box texts. readSelection needs an open database, because names are
 * checked against the equipment and fault-type lists loaded from it. The options are built once in
 * the constructor and handed to the parser through options(), and these same members later answer
 * isSet and value.
 */
#include "cli/CycleInputOptions.h"

#include "cli/CliSupport.h"

#include "analysis/AnalysisLists.h"
#include "analysis/AnalysisParameters.h"
#include "db/TextHelpers.h"

namespace quorin::cli {

// The defaults shown in the help are computed when the object is built. For example, the --from
// text carries analysis::defaultStartDate() as it is at construction.
CycleInputOptions::CycleInputOptions(const QString &minIntervalMeaning)
    : m_from(QStringLiteral("from"),
             QStringLiteral("统计时间段的第一天，yyyy-MM-dd（默认 %1）。").arg(dateText(analysis::defaultStartDate())),
             QStringLiteral("日期")),
      m_to(QStringLiteral("to"), QStringLiteral("统计时间段的最后一天，yyyy-MM-dd（默认今天）。"),
           QStringLiteral("日期")),
      m_minFrequency(QStringLiteral("min-frequency"),
                     QStringLiteral("设备在时间段内至少有几条记录才参加分析（默认 %1）；按窗口输入框的规则读取："
                                    "取开头的数字，四舍六入五成双（\"2.5\" 按 2）。")
                         .arg(QString::fromLatin1(analysis::kDefaultMinFrequencyText)),
                     QStringLiteral("文字")),
      m_minInterval(QStringLiteral("min-interval"),
                    QStringLiteral("%1（默认 %2）；取开头的数字。")
                        .arg(minIntervalMeaning, QString::fromLatin1(analysis::kDefaultMinIntervalText)),
                    QStringLiteral("文字")),
      m_cycle(QStringLiteral("cycle"),
              QStringLiteral("预防维修周期 T，单位天（默认 %1）；取开头的数字。")
                  .arg(QString::fromLatin1(analysis::kDefaultMaintenanceCycleText)),
              QStringLiteral("文字")),
      m_equipment(QStringLiteral("equipment"),
                  QStringLiteral("参加分析的设备编号；可重复给出（默认：全部设备）。"),
                  QStringLiteral("设备编号")),
      m_type(QStringLiteral("type"), QStringLiteral("参加分析的故障类型；可重复给出（默认：全部故障类型）。"),
             QStringLiteral("名称"))
{
}

QList<QCommandLineOption> CycleInputOptions::options() const
{
    return {m_from, m_to, m_minFrequency, m_minInterval, m_cycle, m_equipment, m_type};
}

bool CycleInputOptions::readInputs(const QCommandLineParser &parser, analysis::CycleAnalysisRequest &request,
                                   QDate &start, QDate &end) const
{
    // The defaults are set before reading so that an absent --from or --to keeps them. readDate
    // writes only on success, so a refused --from leaves start at its default.
    start = analysis::defaultStartDate();
    end = QDate::currentDate();
    if (!readDate(parser, m_from, start) || !readDate(parser, m_to, end))
        return false;
    request.startDate = dateText(start);
    request.endDate = dateText(end);
    // The box values go into the request as typed and unparsed, and any option not given keeps the
    // request's own default.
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
    if (!chooseListEntries(command, lists.equipmentNumbers, parser.values(m_equipment), QStringLiteral("设备编号"),
                           request.equipmentNumbers)
        || !chooseListEntries(command, lists.faultTypes, parser.values(m_type), QStringLiteral("故障类型"),
                              request.faultTypes)) {
        exitCode = kExitUsage;
        return false;
    }
    // The full fault-type list is passed along in addition to the chosen types.
    request.faultTypeList = lists.faultTypes;
    return true;
}

} // namespace quorin::cli
