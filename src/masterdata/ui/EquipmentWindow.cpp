/*
 * Builds the equipment entry window. It has five boxes for name, number, model, location and
 * in-service date, buttons to add, change and go back, and a grid listing the whole register.
 * Adding and changing both copy the boxes into an EquipmentDetails and check the date box before
 * anything reaches the masterdata layer. The grid is reloaded only when that layer reports
 * success; a Failed outcome is shown as a plain message and any other refusal as a warning.
 * Clicking a data row copies its cells into the boxes, so a change can start from the listed
 * values.
 */
#include "masterdata/ui/EquipmentWindow.h"

#include "db/CsvTable.h"
#include "widgets/ChildWindow.h"
#include "widgets/Dialogs.h"
#include "widgets/Grid.h"
#include "masterdata/EquipmentRegister.h"
#include "masterdata/ui/EquipmentList.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include "widgets/WindowMemory.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::ui {

EquipmentWindow::EquipmentWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(kWindowName));
    setWindowTitle(QStringLiteral("添加设备信息"));

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    m_name = new QLineEdit(frame);
    m_name->setObjectName(QStringLiteral("txt_mc"));
    m_number = new QLineEdit(frame);
    m_number->setObjectName(QStringLiteral("txt_bh"));
    m_model = new QLineEdit(frame);
    m_model->setObjectName(QStringLiteral("txt_xh"));
    m_location = new QLineEdit(frame);
    m_location->setObjectName(QStringLiteral("txt_wz"));
    markRemembered(m_location);
    m_inService = new QLineEdit(frame);
    m_inService->setObjectName(QStringLiteral("txt_tyrq"));
    m_inService->setPlaceholderText(QStringLiteral("yyyy-MM-dd（可不填）"));
    auto *add = new QPushButton(QStringLiteral("添加"), frame);
    add->setObjectName(QStringLiteral("cmd_add"));
    auto *change = new QPushButton(QStringLiteral("修改"), frame);
    change->setObjectName(QStringLiteral("cmd_edit"));
    change->setToolTip(QStringLiteral("按设备编号修改名称、型号、位置和投用日期（点列表中的一行可先填入）"));
    auto *back = new QPushButton(QStringLiteral("返回"), frame);
    back->setObjectName(QStringLiteral("cmd_exit"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("设备名称:"), m_name);
    fields->addRow(QStringLiteral("设备编号:"), m_number);
    fields->addRow(QStringLiteral("型号:"), m_model);
    fields->addRow(QStringLiteral("位置:"), m_location);
    fields->addRow(QStringLiteral("投用日期:"), m_inService);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(change);
    buttons->addWidget(back);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(fields);
    frameLayout->addLayout(buttons);

    auto *listLabel = new QLabel(QStringLiteral("设备信息列表："), this);
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(listLabel);
    layout->addWidget(m_grid, 1);

    connect(add, &QPushButton::clicked, this, &EquipmentWindow::addEquipment);
    connect(change, &QPushButton::clicked, this, &EquipmentWindow::updateEquipment);
    // The clicked column is ignored, so a click anywhere in a row takes the whole row; takeRow
    // itself rejects the heading row.
    connect(m_grid, &Grid::cellClicked, this, [this](int row, int) { takeRow(row); });
    connect(back, &QPushButton::clicked, this, [this] { closeChildWindow(this); });

    // Filled once here; after this only a successful add or change reloads the grid.
    refreshList();
    resize(560, 520);
}

void EquipmentWindow::refreshList()
{
    // The result is dropped because showEquipmentList shows its own failure message to this window
    // and leaves the grid as it was.
    showEquipmentList(*m_grid, this);
}

namespace {
// An empty box is no date; anything else must be one.
bool readInServiceDate(const QLineEdit &box, QDate &date)
{
    // Cleared first so that an empty box leaves a null QDate in the details, which stands for no
    // date.
    date = {};
    // Whitespace counts as empty; any other text that parseCsvDate cannot read gives an invalid
    // date and false.
    if (box.text().trimmed().isEmpty())
        return true;
    date = db::parseCsvDate(box.text());
    return date.isValid();
}
} // namespace

void EquipmentWindow::takeRow(int row)
{
    // Row 0 holds the headings, and negative or past-the-end rows are not data rows; in both cases
    // the boxes keep what was typed.
    if (row < 1 || row >= m_grid->rows())
        return;
    // The grid's column order is 1 number, 2 name, 3 model, 4 location, 5 in-service date; column
    // 0 is not copied.
    m_number->setText(m_grid->text(row, 1));
    m_name->setText(m_grid->text(row, 2));
    m_model->setText(m_grid->text(row, 3));
    m_location->setText(m_grid->text(row, 4));
    m_inService->setText(m_grid->text(row, 5));
}

void EquipmentWindow::updateEquipment()
{
    // The four text fields are taken as typed, untrimmed; the date slot starts empty and is filled
    // only by readInServiceDate.
    masterdata::EquipmentDetails details{m_number->text(), m_name->text(), m_model->text(), m_location->text(), {}};
    if (!readInServiceDate(*m_inService, details.inService)) {
        dialogs().warning(this, QStringLiteral("投用日期应为yyyy-MM-dd格式的日期"));
        m_inService->setFocus();
        return;
    }
    // Changing reports through the same result type as adding, and only Updated counts as success
    // here.
    const masterdata::AddEquipmentResult result = masterdata::updateEquipment(details);
    if (result.outcome == masterdata::AddEquipmentOutcome::Updated) {
        refreshList();
        return;
    }
    // On refusal or failure the boxes keep their text so the user can correct it and press again.
    if (result.outcome == masterdata::AddEquipmentOutcome::Failed)
        dialogs().message(this, result.message);
    else
        dialogs().warning(this, result.message);
}

void EquipmentWindow::addEquipment()
{
    // The date is checked before the call, so the register is never asked to store an unreadable
    // date.
    masterdata::EquipmentDetails details{m_number->text(), m_name->text(), m_model->text(), m_location->text(), {}};
    if (!readInServiceDate(*m_inService, details.inService)) {
        dialogs().warning(this, QStringLiteral("投用日期应为yyyy-MM-dd格式的日期"));
        m_inService->setFocus();
        return;
    }
    const masterdata::AddEquipmentResult result = masterdata::addEquipment(details);
    switch (result.outcome) {
    case masterdata::AddEquipmentOutcome::Added:
        refreshList();
        m_grid->scrollToBottom();
        m_name->clear();
        m_number->clear();
        m_model->clear();
        m_inService->clear(); // the place stays: a line's machines are registered one after another
        // The cleared name box takes the focus, ready for the next machine.
        m_name->setFocus();
        return;
    case masterdata::AddEquipmentOutcome::Failed:
        dialogs().message(this, result.message);
        return;
    default:
        dialogs().warning(this, result.message);
        // After every refusal the name box takes the focus, also when the number was at fault.
        m_name->setFocus();
        return;
    }
}

} // namespace quorin::ui
