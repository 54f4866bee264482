#pragma once

#include "reliability/ReliabilityCharts.h"

#include <QWidget>

#include <optional>

namespace quorin::ui {

// One of the two plots of the chosen fault type, drawn by the reliability library's painter: the
// same drawing as on paper.
class ReliabilityPlotWidget : public QWidget {
    Q_OBJECT
public:
    enum class Kind { WeibullProbability, ReliabilityCurve };

    ReliabilityPlotWidget(Kind kind, const QString &name, QWidget *parent = nullptr);
    void setData(const std::optional<reliability::ReliabilityPlotData> &data);
    const std::optional<reliability::ReliabilityPlotData> &data() const { return m_data; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    std::optional<reliability::ReliabilityPlotData> m_data;
};

} // namespace quorin::ui
