#pragma once

#include <QWidget>

class QLineEdit;

namespace quorin::ui {

class Grid;

// frmsb: adds equipment, changes a registered one's name and details, and lists the whole register.
class EquipmentWindow : public QWidget {
    Q_OBJECT
public:
    // The objectName of its windows: the key the shell opens and places it by.
    static constexpr const char *kWindowName = "frmsb";

    explicit EquipmentWindow(QWidget *parent = nullptr);

private:
    void refreshList();
    void addEquipment();
    void updateEquipment();
    // The boxes filled from a data row of the list, to change it.
    void takeRow(int row);

    QLineEdit *m_name = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_model = nullptr;
    QLineEdit *m_location = nullptr;
    QLineEdit *m_inService = nullptr;
    Grid *m_grid = nullptr;
};

} // namespace quorin::ui
