#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TReInitForm;
}

namespace qorvel {

// "清除数据": confirms re-initialisation; "确定" is enabled only while the
// check box is ticked.
class TReInitForm : public QDialog {
    Q_OBJECT
public:
    explicit TReInitForm(QWidget *parent = nullptr);
    ~TReInitForm() override;

private:
    std::unique_ptr<Ui::TReInitForm> ui;
};

} // namespace qorvel
