#pragma once

#include "masterdata/ui/DeletionFrame.h"

namespace quorin::ui {

// frmsbdel: deletes an equipment, asked for by number, with all of its fault records.
class EquipmentDeletionWindow : public DeletionFrame {
    Q_OBJECT
public:
    // The objectName of its windows: the key the shell opens and places it by.
    static constexpr const char *kWindowName = "frmsbdel";

    explicit EquipmentDeletionWindow(QWidget *parent = nullptr);

    // The size of its design: the main window's frame opens it at this size.
    QSize sizeHint() const override;

private:
    void refreshList();
    void deleteEquipment();
};

} // namespace quorin::ui
