#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TManSetSForm;
}

namespace qorvel {

class DataModule;

// "管理员设置": a new operator account (name and password twice).
class TManSetSForm : public QDialog {
    Q_OBJECT
public:
    explicit TManSetSForm(DataModule &dm, QWidget *parent = nullptr);
    ~TManSetSForm() override;

public slots:
    // "确定": checks the entries, appends the account and closes with OK.
    void save();

private:
    std::unique_ptr<Ui::TManSetSForm> ui;
    DataModule &dm_;
};

} // namespace qorvel
