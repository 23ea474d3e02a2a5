#pragma once

#include <QDialog>

class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;

namespace qorvel {

class DataModule;

// "设置文档附件": stores one file as a document of a piece of equipment or of
// the library (documents::addDocument does the work). prepare() clears the
// form for the next document; OK (accepted) means one document was stored,
// whose id savedId() tells.
class TAddWdForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddWdForm(DataModule &dm, QWidget *parent = nullptr);

    // equipmentId 0: the general library. Empties the file box and the
    // remark and presets the creation time to now.
    void prepare(qint64 equipmentId);
    qint64 savedId() const { return savedId_; }

public slots:
    // "选择": a file-open dialog puts the chosen path into the file box.
    void chooseFile();
    // "确定": checks and stores; stays open with a message when refused.
    void save();

private:
    DataModule &dm_;
    qint64 equipmentId_ = 0;
    qint64 savedId_ = 0;
    QLineEdit *editFile_;
    QDateTimeEdit *editCreatTime_;
    QPlainTextEdit *editNote_;
};

} // namespace qorvel
