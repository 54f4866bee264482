#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace quorin::analysis {

// The inputs of one analysis run, as numbers. Whole numbers are 64-bit: a long period over many
// equipment easily passes the 32767 of a 16-bit counter.
struct AnalysisParameters {
    QDate startDate;                 // first day, inclusive
    QDate endDate;                   // last day, inclusive
    qint64 minFrequency = 0;         // records an equipment needs to take part in a fault type
    double minIntervalDays = 0;      // shorter gaps are repeats of one fault, not cycles
    double maintenanceCycleDays = 0; // T
    QStringList equipmentNumbers;    // in list order
    QStringList faultTypes;          // in list order
};

// What the analysis window shows when it opens; the CLI uses the same defaults.
inline constexpr int kDefaultStartYear = 2002;
inline constexpr int kDefaultStartMonth = 8;
inline constexpr int kDefaultStartDay = 27;
QDate defaultStartDate();
inline constexpr const char *kDefaultMinFrequencyText = "2";
inline constexpr const char *kDefaultMinIntervalText = "3";
inline constexpr const char *kDefaultMaintenanceCycleText = "14";

// A box's number: its leading decimal number (0 when there is none).
double boxNumber(const QString &text);
// A box's whole number: the leading number rounded half to even. Values beyond the 64-bit range
// are held at its ends instead of overflowing.
qint64 boxWholeNumber(const QString &text);

} // namespace quorin::analysis
