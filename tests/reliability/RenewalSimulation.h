#pragma once

// Simulated fault logs whose truth is known, written as a real log is: each machine a renewal process
// of Weibull lives; a failure is a record on the day it happens, sometimes followed by repeat records
// 0 to d − 1 days later, and the next life starts at the last of them. Shared by the seeded test and
// the wider study under bench/.
#include "WeibullSamples.h"

#include "reliability/ReliabilityFigures.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorin::test {

struct SimulationSetting {
    double beta = 1;
    double eta = 60;          // days
    double minInterval = 3;   // d of the repeat rule
    int equipment = 16;
    int days = 1000;          // the period, from its first day
    double repeatShare = 0.3; // failures followed by repeat records
};

inline const QDate kSimulationStart(2020, 1, 1);

// The records of one machine over the period, in date order.
inline std::vector<reliability::FaultRecord> simulateMachine(WeibullSampler &sampler, const SimulationSetting &s)
{
    std::vector<reliability::FaultRecord> records;
    const int d = int(reliability::effectiveMinimumInterval(s.minInterval));
    double time = sampler.uniform(); // the machine was renewed somewhere in the first day
    for (;;) {
        time += sampler.life(s.beta, s.eta);
        const double day = std::floor(time);
        if (day > s.days - 1)
            break;
        records.push_back({kSimulationStart.addDays(qint64(day)), 1.0});
        if (sampler.uniform() < s.repeatShare) {
            const int repeats = 1 + int(sampler.uniform() * 2);
            int lastOffset = 0;
            for (int i = 0; i < repeats; ++i)
                lastOffset = std::max(lastOffset, int(sampler.uniform() * d)); // 0 … d − 1
            std::vector<int> offsets;
            if (lastOffset + day <= s.days - 1) {
                for (int i = 0; i < repeats - 1; ++i)
                    offsets.push_back(int(sampler.uniform() * (lastOffset + 1)));
                offsets.push_back(lastOffset);
                std::sort(offsets.begin(), offsets.end());
                for (int offset : offsets)
                    records.push_back({kSimulationStart.addDays(qint64(day + offset)), 0.5});
                // The repair that held: somewhere in the last repeat's day, after the failure itself.
                const double from = lastOffset == 0 ? time - day : 0;
                time = day + lastOffset + from + (1 - from) * sampler.uniform();
            }
        }
    }
    return records;
}

// The analysis of one simulated fault type, as the reliability run makes it (cost ratio 5, T 14).
inline reliability::ReliabilityFigures simulateFaultType(WeibullSampler &sampler, const SimulationSetting &s)
{
    reliability::FaultTypeSample sample;
    const QDate end = kSimulationStart.addDays(s.days - 1);
    for (int e = 0; e < s.equipment; ++e) {
        const std::vector<reliability::FaultRecord> records = simulateMachine(sampler, s);
        if (!records.empty())
            sample.add(reliability::buildFailureSeries(records, s.minInterval, end), kSimulationStart, end);
    }
    reliability::ReliabilitySettings settings;
    settings.maintenanceCycleDays = 14;
    settings.costRatio = 5;
    settings.minimumIntervalDays = s.minInterval;
    return reliability::computeReliabilityFigures(sample, settings);
}

// What a batch of simulated types says against the truth.
struct SimulationTally {
    int types = 0;
    int fitted = 0;
    int patternRight = 0;
    int wearOut = 0;
    int covered = 0;        // β's 90% interval holds the true β
    double betaSum = 0;     // of the fitted β, for the bias
    double livesSum = 0;

    double share(int count) const { return types > 0 ? double(count) / types : 0; }
    double coverage() const { return fitted > 0 ? double(covered) / fitted : 0; }
    double meanBeta() const { return fitted > 0 ? betaSum / fitted : 0; }
};

// The verdict is right when it names the truth's kind: early failures, no wear-out, or wear-out
// (rapid or not: the point estimate decides that, not the bounds).
inline bool rightPattern(reliability::FailurePattern pattern, double beta)
{
    if (beta > 1)
        return reliability::isWearOut(pattern);
    if (beta < 1)
        return pattern == reliability::FailurePattern::Early;
    return pattern == reliability::FailurePattern::NoWearOut;
}

inline SimulationTally simulateTypes(std::uint64_t seed, const SimulationSetting &s, int types)
{
    WeibullSampler sampler(seed);
    SimulationTally tally;
    for (int i = 0; i < types; ++i) {
        const reliability::ReliabilityFigures f = simulateFaultType(sampler, s);
        ++tally.types;
        tally.livesSum += double(f.completeIntervals);
        if (rightPattern(f.pattern, s.beta))
            ++tally.patternRight;
        if (reliability::isWearOut(f.pattern))
            ++tally.wearOut;
        if (f.fit && f.betaBounds) {
            ++tally.fitted;
            tally.betaSum += f.fit->beta;
            if (f.betaBounds->contains(s.beta))
                ++tally.covered;
        }
    }
    return tally;
}

} // namespace quorin::test
