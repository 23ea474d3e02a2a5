#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TGLYForm;
}

namespace qorvel {

class DataModule;

// "管理员设置": the list of operator accounts with add and delete.
class TGLYForm : public QDialog {
    Q_OBJECT
public:
    explicit TGLYForm(DataModule &dm, QWidget *parent = nullptr);
    ~TGLYForm() override;

public slots:
    // Reads the accounts again: "select * from tb_gly order by id".
    void reload();
    void addAccount();
    void deleteAccount();

private:
    std::unique_ptr<Ui::TGLYForm> ui;
    DataModule &dm_;
};

} // namespace qorvel
