#pragma once

#include "masterdata/ui/DeletionFrame.h"

namespace quorin::ui {

// frmzddel: deletes a fault type, asked for by its 序号, with every fault record of its name; or
// the whole catalogue with the whole fault log.
class FaultTypeDeletionWindow : public DeletionFrame {
    Q_OBJECT
public:
    // The objectName of its windows: the key the shell opens and places it by.
    static constexpr const char *kWindowName = "frmzddel";

    explicit FaultTypeDeletionWindow(QWidget *parent = nullptr);

    // The size of its design: the main window's frame opens it at this size.
    QSize sizeHint() const override;

private:
    // Binds the catalogue; headings from the format string when one is given, else the column names.
    bool refreshList(const char *formatString);
    void deleteFaultType();
    void deleteAllFaultTypes();
};

} // namespace quorin::ui
