#include "statistics/ui/ExcelExport.h"

namespace quorin::ui {

void exportTable(QWidget *parent, const QString &what, const statistics::CsvTable &table,
                 const QList<CsvRow> &titleRows)
{
    const QString path = askExportPath(parent, what);
    if (path.isEmpty())
        return;
    CsvFile file(path);
    QString error;
    const bool written = file.open(error) && statistics::writeTable(file.writer(), table, titleRows) && file.commit(error);
    if (!written && error.isEmpty())
        file.commit(error); // a byte was refused: the commit discards the file and names the reason
    reportExport(parent, written, path, error);
}

} // namespace quorin::ui
