#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TAboutForm;
}

namespace qorvel {

// "关于": the caption line "Qorvel V2.03" and a button "关闭".
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    ~TAboutForm() override;

private:
    std::unique_ptr<Ui::TAboutForm> ui;
};

} // namespace qorvel
