#pragma once

#include <QWidget>

class QLineEdit;

namespace quorin::ui {

class Grid;

// frmsb: adds equipment and lists the whole register.
class EquipmentWindow : public QWidget {
    Q_OBJECT
public:
    // The objectName of its windows: the key the shell opens and places it by.
    static constexpr const char *kWindowName = "frmsb";

    explicit EquipmentWindow(QWidget *parent = nullptr);

private:
    void refreshList();
    void addEquipment();

    QLineEdit *m_name = nullptr;
    QLineEdit *m_number = nullptr;
    Grid *m_grid = nullptr;
};

} // namespace quorin::ui
