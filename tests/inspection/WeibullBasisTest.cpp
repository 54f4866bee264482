// The Weibull basis: a fault type with enough intervals and β > 1 takes its fit's median life.
#include "support/TestDatabase.h"

#include "inspection/DueComputation.h"
#include "inspection/DueInspections.h"
#include "inspection/FaultTypeFit.h"
#include "reliability/WeibullFit.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// All failure dates are counted back from this fixed day, so every expected date is independent of
// when the test runs.
const QDate kToday(2024, 6, 15);

// Adds failures of one pair at the given gaps, the last one `lastAge` days before today; returns
// the failure dates.
QList<QDate> addPair(test::TestDatabase &database, const QString &equipment, const QString &type,
                     const QList<int> &gaps, int lastAge)
{
    QList<QDate> dates{kToday.addDays(-lastAge)};
    // Walking the gaps from the last back and prepending keeps them in order: gaps {19, 21, 20,
    // 22} with lastAge 12 give five dates whose newest interval is 22 and whose last date is 12
    // days before today.
    for (auto gap = gaps.crbegin(); gap != gaps.crend(); ++gap)
        dates.prepend(dates.first().addDays(-*gap));
    for (const QDate &date : dates)
        database.addRecord(date, equipment, type, 1);
    return dates;
}

// Returns a pointer into result.rows, valid only while that result lives, or null when no row has
// that equipment and fault type.
const inspection::DueRow *rowOf(const inspection::DueResult &result, const QString &equipment, const QString &type)
{
    for (const inspection::DueRow &row : result.rows) {
        if (row.equipmentNo == equipment && row.faultType == type)
            return &row;
    }
    return nullptr;
}

} // namespace

TEST(WeibullBasis, MedianLifeSolvesHalfUnreliability)
{
    for (const double beta : {1.2, 2.5, 5.0}) {
        // Each shape is checked against the same scale 40, so the median must put the
        // unreliability at exactly one half whatever β is.
        const double x = inspection::weibullMedianInterval(beta, 40);
        EXPECT_NEAR(reliability::weibullUnreliability({beta, 40}, x), 0.5, 1e-12) << beta;
    }
}

TEST(WeibullBasis, AWearingOutTypeUsesItsFitsMedianLife)
{
    test::TestDatabase database;
    const QString type = QStringLiteral("轴承磨损");
    // Three machines, regular gaps around 20 days (wear-out): 12 complete intervals, the likelihood fit.
    const QList<int> gapsA{19, 21, 20, 22}, gapsB{18, 20, 21, 19}, gapsC{20, 23, 19, 21};
    addPair(database, QStringLiteral("A"), type, gapsA, 12);
    addPair(database, QStringLiteral("B"), type, gapsB, 5);
    const QList<QDate> c = addPair(database, QStringLiteral("C"), type, gapsC, 17);

    // The fit is repeated here from the same data the due computation sees: the twelve gaps as
    // complete intervals and each machine's age since its last failure as a suspension.
    std::vector<double> complete;
    for (const QList<int> *gaps : {&gapsA, &gapsB, &gapsC})
        for (const int gap : *gaps)
            complete.push_back(gap);
    const std::vector<double> suspensions{12, 5, 17};
    const std::optional<reliability::WeibullFit> fit = reliability::fitWeibullMle(complete, suspensions);
    ASSERT_TRUE(fit);
    ASSERT_GT(fit->beta, 1);
    // Solving 1 − exp(−(x/η)^β) = 0.5 for x gives this median.
    const double median = fit->eta * std::pow(std::log(2.0), 1 / fit->beta);

    const inspection::DueResult result = inspection::findDueInspections(
        database.database(), inspection::defaultDueParameters(kToday), {});
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    const inspection::DueRow *row = rowOf(result, QStringLiteral("C"), type);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->basis, inspection::IntervalBasis::Weibull);
    EXPECT_NEAR(row->intervalDays, median, 1e-9);
    // Five failures for C, since four gaps need five dates.
    EXPECT_EQ(row->failureCount, 5);
    EXPECT_EQ(row->lastFailure, c.last());
    // The expected date adds only the median's whole days, rounded down.
    EXPECT_EQ(row->expectedNext, c.last().addDays(qint64(std::floor(median))));
    EXPECT_EQ(row->inspectBy, row->expectedNext.addDays(-3));
}

TEST(WeibullBasis, FewIntervalsUseRegressionAndTooFewNone)
{
    const std::vector<double> six{18, 20, 21, 19, 22, 20};
    // With six complete intervals faultTypeFit must give exactly the regression fit; with four it
    // gives none.
    const auto regression = reliability::fitWeibullRegression(six, {3});
    ASSERT_TRUE(regression);
    const auto chosen = inspection::faultTypeFit(six, {3});
    ASSERT_TRUE(chosen);
    EXPECT_DOUBLE_EQ(chosen->beta, regression->beta);
    EXPECT_DOUBLE_EQ(chosen->eta, regression->eta);
    EXPECT_FALSE(inspection::faultTypeFit({18, 20, 21, 19}, {3}));
}

TEST(WeibullBasis, ARandomTypeKeepsTheMeanInterval)
{
    test::TestDatabase database;
    const QString type = QStringLiteral("随机故障");
    // Widely scattered gaps: a fit with β below 1, so the pairs keep their own mean interval.
    const QList<int> gapsA{3, 120, 5, 200, 4}, gapsB{150, 6, 90, 8, 300};
    const QList<QDate> a = addPair(database, QStringLiteral("A"), type, gapsA, 2);
    addPair(database, QStringLiteral("B"), type, gapsB, 1);
    std::vector<double> complete;
    for (const QList<int> *gaps : {&gapsA, &gapsB})
        for (const int gap : *gaps)
            complete.push_back(gap);
    const auto fit = reliability::fitWeibullMle(complete, {2, 1});
    ASSERT_TRUE(fit);
    ASSERT_LE(fit->beta, 1);

    inspection::DueParameters parameters = inspection::defaultDueParameters(kToday);
    // B's first failure lies 555 days back: its gaps sum to 554, plus its last age of 1.
    parameters.horizonDays = 400;
    parameters.lookBackYears = 5;
    const inspection::DueResult result = inspection::findDueInspections(database.database(), parameters, {});
    ASSERT_TRUE(result.ok);
    const inspection::DueRow *row = rowOf(result, QStringLiteral("A"), type);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->basis, inspection::IntervalBasis::MeanInterval);
    // (3 + 120 + 5 + 200 + 4) / 5 = 66.4 days.
    EXPECT_EQ(inspection::intervalText(row->intervalDays), QStringLiteral("66.4"));
    // As in the wear-out case, only the whole days of 66.4 are added.
    EXPECT_EQ(row->expectedNext, a.last().addDays(66));
}
