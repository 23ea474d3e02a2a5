#pragma once

#include "equipment/Templates.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace qorvel {

class DataModule;

// "模板设置": one output template — its file, Word or Excel, one record or
// one record per row with the row range, and the row and column of each of
// the 24 fields. "确定" checks (messages in order) and saves.
class TAddMbForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddMbForm(DataModule &dm, QWidget *parent = nullptr);

    // A stored template: its file is written to "模板/修改/" and the form
    // filled. False with a message when it cannot be opened.
    bool prepareEdit(qint64 id);
    qint64 savedId() const { return savedId_; }

    equipment::TemplateForm form() const;
    QTableWidget *fieldTable() const { return table_; }

public slots:
    void chooseFile(); // "选择"
    void confirm();    // "确定"

private:
    void applyType();
    void applyRecordKind();

    DataModule &dm_;
    qint64 id_ = 0;
    qint64 savedId_ = 0;
    QLineEdit *path_ = nullptr;
    QRadioButton *word_ = nullptr;
    QRadioButton *excel_ = nullptr;
    QRadioButton *one_ = nullptr;
    QRadioButton *many_ = nullptr;
    QSpinBox *firstRow_ = nullptr;
    QSpinBox *lastRow_ = nullptr;
    QTableWidget *table_ = nullptr;
};

} // namespace qorvel
