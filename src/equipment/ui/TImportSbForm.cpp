#include "equipment/ui/TImportSbForm.h"

#include "app/Seams.h"
#include "data/DataModule.h"
#include "widgets/ShellHooks.h"
#include "widgets/WaitBox.h"

#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using qorvel::widgets::MenuCommandRegistrar;
using qorvel::widgets::ShellContext;
using qorvel::widgets::TMesBarForm;
using qorvel::widgets::WaitBoxScope;

namespace qorvel {

using namespace equipment;

namespace {
constexpr int kColumnChoices = 78;  // "A" .. "BZ"
constexpr int kPreviewRows = 20;

QString formulaTip()
{
    return QStringLiteral("公式单元格：没有安装 LibreOffice 时无法读取 .xls 公式的值，导入时留空");
}
} // namespace

TImportSbForm::TImportSbForm(DataModule &dm, TMesBarForm *waitBox, QWidget *parent)
    : QDialog(parent), dm_(dm), waitBox_(waitBox), editFile_(new QLineEdit(this)), comboSheet_(new QComboBox(this)),
      spinFirstRow_(new QSpinBox(this)), spinLastRow_(new QSpinBox(this)), comboFirstColumn_(new QComboBox(this)),
      comboLastColumn_(new QComboBox(this)), spinHeaderRow_(new QSpinBox(this)), gridMapping_(new QTableWidget(this)),
      tablePreview_(new QTableWidget(this)), labelFormulaNote_(new QLabel(this))
{
    setObjectName(QStringLiteral("TImportSbForm"));
    setWindowTitle(QStringLiteral("从Excel文件导入设备"));
    editFile_->setObjectName(QStringLiteral("editFile"));
    comboSheet_->setObjectName(QStringLiteral("comboSheet"));
    spinFirstRow_->setObjectName(QStringLiteral("spinFirstRow"));
    spinLastRow_->setObjectName(QStringLiteral("spinLastRow"));
    comboFirstColumn_->setObjectName(QStringLiteral("comboFirstColumn"));
    comboLastColumn_->setObjectName(QStringLiteral("comboLastColumn"));
    spinHeaderRow_->setObjectName(QStringLiteral("spinHeaderRow"));
    gridMapping_->setObjectName(QStringLiteral("gridMapping"));
    tablePreview_->setObjectName(QStringLiteral("tablePreview"));
    labelFormulaNote_->setObjectName(QStringLiteral("labelFormulaNote"));
    labelFormulaNote_->setWordWrap(true);
    labelFormulaNote_->setStyleSheet(QStringLiteral("color: #a03000;"));
    labelFormulaNote_->hide();

    // Rows: the worksheet's own range (the old dialog stopped at 999).
    for (QSpinBox *s : {spinFirstRow_, spinLastRow_, spinHeaderRow_})
        s->setRange(0, office::SheetData::kMaxRows);
    spinFirstRow_->setValue(2);
    spinLastRow_->setValue(100);
    spinHeaderRow_->setValue(1);
    for (int c = 0; c < kColumnChoices; ++c) {
        comboFirstColumn_->addItem(office::columnName(c));
        comboLastColumn_->addItem(office::columnName(c));
    }
    comboFirstColumn_->setCurrentIndex(0);
    comboLastColumn_->setCurrentIndex(10);

    auto *browseButton = new QPushButton(QStringLiteral("浏览"), this);
    browseButton->setObjectName(QStringLiteral("buttonBrowse"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(editFile_, 1);
    fileRow->addWidget(browseButton);
    fileRow->addWidget(new QLabel(QStringLiteral("工作表"), this));
    fileRow->addWidget(comboSheet_);
    auto *fileBox = new QGroupBox(QStringLiteral("1，选择导入文件"), this);
    fileBox->setLayout(fileRow);

    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(spinFirstRow_);
    rangeRow->addWidget(new QLabel(QStringLiteral("行 --> "), this));
    rangeRow->addWidget(spinLastRow_);
    rangeRow->addWidget(new QLabel(QStringLiteral("行    "), this));
    rangeRow->addWidget(comboFirstColumn_);
    rangeRow->addWidget(new QLabel(QStringLiteral("列 --> "), this));
    rangeRow->addWidget(comboLastColumn_);
    rangeRow->addWidget(new QLabel(QStringLiteral("列"), this));
    rangeRow->addStretch(1);
    auto *rangeBox = new QGroupBox(QStringLiteral("2，导入开始位置（不包含表头、标题栏）"), this);
    rangeBox->setLayout(rangeRow);

    gridMapping_->setColumnCount(2);
    gridMapping_->setHorizontalHeaderLabels({QStringLiteral("Excel 列"), QStringLiteral("设备属性字段")});
    gridMapping_->horizontalHeader()->setStretchLastSection(true);
    gridMapping_->verticalHeader()->hide();
    auto *autoMap = new QPushButton(QStringLiteral("按表头自动对应"), this);
    autoMap->setObjectName(QStringLiteral("buttonAutoMap"));
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(new QLabel(QStringLiteral("表头所在行"), this));
    headerRow->addWidget(spinHeaderRow_);
    headerRow->addWidget(autoMap);
    headerRow->addStretch(1);
    auto *mapLayout = new QVBoxLayout;
    mapLayout->addWidget(gridMapping_);
    mapLayout->addLayout(headerRow);
    auto *mapBox = new QGroupBox(QStringLiteral("3，设置对应关系（Excel列对应本系统的设备字段）"), this);
    mapBox->setLayout(mapLayout);

    auto *previewLayout = new QVBoxLayout;
    previewLayout->addWidget(tablePreview_);
    previewLayout->addWidget(labelFormulaNote_);
    auto *previewBox = new QGroupBox(QStringLiteral("预览（导入范围的前 %1 行）").arg(kPreviewRows), this);
    previewBox->setLayout(previewLayout);
    tablePreview_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *middle = new QHBoxLayout;
    middle->addWidget(mapBox, 1);
    middle->addWidget(previewBox, 2);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("buttonOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fileBox);
    layout->addWidget(rangeBox);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    connect(browseButton, &QPushButton::clicked, this, &TImportSbForm::browse);
    connect(editFile_, &QLineEdit::editingFinished, this, &TImportSbForm::loadFile);
    connect(comboSheet_, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(comboFirstColumn_, &QComboBox::currentIndexChanged, this, &TImportSbForm::rebuildMapping);
    connect(comboLastColumn_, &QComboBox::currentIndexChanged, this, &TImportSbForm::rebuildMapping);
    connect(spinFirstRow_, &QSpinBox::valueChanged, this, &TImportSbForm::updatePreview);
    connect(spinLastRow_, &QSpinBox::valueChanged, this, &TImportSbForm::updatePreview);
    connect(autoMap, &QPushButton::clicked, this, &TImportSbForm::mapFromHeader);
    connect(ok, &QPushButton::clicked, this, &TImportSbForm::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    rebuildMapping();
}

ImportBlock TImportSbForm::block() const
{
    return {.firstRow = spinFirstRow_->value(),
            .lastRow = spinLastRow_->value(),
            .firstColumn = comboFirstColumn_->currentIndex(),
            .lastColumn = comboLastColumn_->currentIndex()};
}

QList<int> TImportSbForm::mapping() const
{
    QList<int> m;
    for (int r = 0; r < gridMapping_->rowCount(); ++r) {
        auto *combo = qobject_cast<QComboBox *>(gridMapping_->cellWidget(r, 1));
        m << (combo ? combo->currentIndex() : 0);
    }
    return m;
}

void TImportSbForm::setMapping(int row, int attribute)
{
    if (auto *combo = qobject_cast<QComboBox *>(gridMapping_->cellWidget(row, 1)))
        combo->setCurrentIndex(attribute);
}

void TImportSbForm::rebuildMapping()
{
    const QList<int> kept = mapping();
    const ImportBlock b = block();
    const int rows = b.columnCount();
    gridMapping_->setRowCount(rows);
    QStringList captions{QString()};
    for (const ImportAttribute &a : importAttributes())
        captions << a.caption;
    for (int r = 0; r < rows; ++r) {
        auto *item = new QTableWidgetItem(office::columnName(b.firstColumn + r) + QStringLiteral("列"));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        gridMapping_->setItem(r, 0, item);
        auto *combo = qobject_cast<QComboBox *>(gridMapping_->cellWidget(r, 1));
        if (!combo) {
            combo = new QComboBox(gridMapping_);
            combo->addItems(captions);
            gridMapping_->setCellWidget(r, 1, combo);
        }
        combo->setCurrentIndex(r < kept.size() ? kept[r] : 0);
    }
    updatePreview();
}

void TImportSbForm::browse()
{
    const QString file = FileDialogs::current().openFileName(windowTitle(), QStringLiteral("All files|*.*"));
    if (file.isEmpty())
        return;
    editFile_->setText(file);
    loadFile();
}

void TImportSbForm::loadFile()
{
    const QString file = editFile_->text().trimmed();
    if (file == loadedFile_)
        return;
    loadedFile_ = file;
    loadedSheet_ = -1;
    openError_.clear();
    sheet_ = office::SheetData();
    const QSignalBlocker block(comboSheet_);
    comboSheet_->clear();
    if (!file.isEmpty() && QFileInfo(file).isFile() && reader_.open(file, &openError_))
        comboSheet_->addItems(reader_.sheetNames());
    updatePreview();
}

bool TImportSbForm::ensureSheet(QString *error)
{
    const int index = comboSheet_->currentIndex();
    if (index < 0)
        return false;
    if (index == loadedSheet_)
        return true;
    if (!reader_.readSheet(index, &sheet_, error)) {
        // What was read of it is no sheet: read it again next time.
        loadedSheet_ = -1;
        return false;
    }
    loadedSheet_ = index;
    return true;
}

void TImportSbForm::updatePreview()
{
    tablePreview_->clear();
    labelFormulaNote_->hide();
    const ImportBlock b = block();
    tablePreview_->setColumnCount(b.columnCount());
    QStringList headers;
    for (int c = b.firstColumn; c <= b.lastColumn; ++c)
        headers << office::columnName(c);
    tablePreview_->setHorizontalHeaderLabels(headers);
    if (!ensureSheet()) {
        tablePreview_->setRowCount(0);
        return;
    }
    ImportBlock shown = b;
    shown.lastRow = std::min(b.lastRow, b.firstRow + kPreviewRows - 1);
    const QList<QStringList> rows = blockCells(sheet_, shown);
    tablePreview_->setRowCount(int(rows.size()));
    QStringList rowNames;
    for (int r = 0; r < rows.size(); ++r) {
        rowNames << QString::number(std::max(shown.firstRow, 1) + r);
        for (int c = 0; c < rows[r].size(); ++c) {
            auto *item = new QTableWidgetItem(rows[r][c]);
            if (sheet_.formulaMissing(std::max(shown.firstRow, 1) + r - 1, b.firstColumn + c)) {
                item->setBackground(QColor(255, 220, 200));
                item->setToolTip(formulaTip());
            }
            tablePreview_->setItem(r, c, item);
        }
    }
    tablePreview_->setVerticalHeaderLabels(rowNames);
    const qsizetype missing = formulaCellsWithoutValue(sheet_, b).size();
    labelFormulaNote_->setVisible(missing > 0);
    labelFormulaNote_->setText(
        QStringLiteral("导入范围内有%1个公式单元格无法读取（预览中以底色标出），导入时留空。安装 LibreOffice 后可读取公式的值。")
            .arg(missing));
}

void TImportSbForm::mapFromHeader()
{
    if (!ensureSheet())
        return;
    const QList<int> m = mappingFromHeader(sheet_, spinHeaderRow_->value(), block());
    for (int r = 0; r < m.size(); ++r)
        if (m[r] > 0)
            setMapping(r, m[r]);
}

void TImportSbForm::save()
{
    const QString file = editFile_->text().trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        Prompter::current().inform(fileOpenFailedMessage());
        return;
    }
    const ImportBlock b = block();
    const QString check = checkImport(b);
    if (!check.isEmpty() || gridMapping_->rowCount() == 0) {
        Prompter::current().inform(check.isEmpty() ? noMappingMessage() : check);
        return;
    }
    QString failure;
    {
        // The wait box closes before any message is shown.
        const WaitBoxScope wait(waitBox_, QStringLiteral("正在打开Excel文件..."), std::max(0, b.lastRow - b.firstRow + 1));
        loadFile();
        QString error;
        if (comboSheet_->count() == 0) {
            failure = fileOpenFailedMessage() + QLatin1Char('\n') + openError_;
        } else if (!ensureSheet(&error)) {
            failure = fileOpenFailedMessage() + QLatin1Char('\n') + error;
        } else {
            result_ = importEquipment(dm_.db(), sheet_, b, mapping(), waitBox_);
            if (!result_.ok)
                failure = result_.error;
        }
    }
    if (!failure.isEmpty()) {
        Prompter::current().inform(failure);
        return;
    }
    Prompter::current().inform(importMessage(result_));
    accept();
}

namespace {
MenuCommandRegistrar importCommand(QStringLiteral("actImportExcel"), [](ShellContext &ctx) {
    if (!ctx.data)
        return;
    TImportSbForm form(*ctx.data, ctx.waitBox, ctx.mainWindow);
    if (form.exec() == QDialog::Accepted && form.importResult().imported > 0) {
        // New names, models and makers are offered at once.
        SuggestionLists &lists = ctx.data->suggestions();
        try {
            for (Suggestion s : {Suggestion::EquipmentNames, Suggestion::EquipmentModels, Suggestion::Manufacturers})
                lists.reload(ctx.data->db(), s);
        } catch (const DbError &e) {
            Prompter::current().inform(e.message());
        }
        emit ctx.events->equipmentChanged();
    }
});
} // namespace

} // namespace qorvel
