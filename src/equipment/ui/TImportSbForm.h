#pragma once

#include "equipment/EquipmentImport.h"
#include "office/SheetReader.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace qorvel {

class DataModule;
namespace widgets { class TMesBarForm; }

// "从Excel文件导入设备": a block of a worksheet (.xlsx, .xls, .csv) and the
// equipment attribute of each of its columns; "确定" runs
// equipment::importEquipment and closes with OK after an import run. A
// preview shows the first rows of the block as the import reads them.
class TImportSbForm : public QDialog {
    Q_OBJECT
public:
    // waitBox: the main window's wait box, shown while importing (may be null).
    explicit TImportSbForm(DataModule &dm, widgets::TMesBarForm *waitBox = nullptr, QWidget *parent = nullptr);

    equipment::ImportBlock block() const;
    // The attribute number (0 none) chosen for each row of the mapping grid.
    QList<int> mapping() const;
    void setMapping(int row, int attribute);
    const equipment::ImportResult &importResult() const { return result_; }

public slots:
    void browse();
    // Reads the file named in the file box (sheets, preview).
    void loadFile();
    // Rebuilds the mapping grid for the columns, keeping choices by position.
    void rebuildMapping();
    void updatePreview();
    // "按表头自动对应".
    void mapFromHeader();
    void save();

private:
    // Reads the chosen sheet unless it is read already; false (with why in
    // error) when there is none or it cannot be read.
    bool ensureSheet(QString *error = nullptr);

    DataModule &dm_;
    widgets::TMesBarForm *waitBox_;
    QLineEdit *editFile_;
    QComboBox *comboSheet_;
    QSpinBox *spinFirstRow_;
    QSpinBox *spinLastRow_;
    QComboBox *comboFirstColumn_;
    QComboBox *comboLastColumn_;
    QSpinBox *spinHeaderRow_;
    QTableWidget *gridMapping_;
    QTableWidget *tablePreview_;
    QLabel *labelFormulaNote_;  // how many cells of the block are formulas without value
    office::WorkbookReader reader_;
    office::SheetData sheet_;
    QString loadedFile_;
    QString openError_; // why the loaded file gave no sheets
    int loadedSheet_ = -1;
    equipment::ImportResult result_;
};

} // namespace qorvel
