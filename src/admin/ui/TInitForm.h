#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TInitForm;
}

namespace qorvel {

class DataModule;

// "软件初始化": the four-page wizard of the first start. Keeps the sample
// records or empties the data tables, and may create the first operator.
class TInitForm : public QDialog {
    Q_OBJECT
public:
    explicit TInitForm(DataModule &dm, QWidget *parent = nullptr);
    ~TInitForm() override;

    // The page shown, counted from 0.
    int page() const;

public slots:
    void back();
    void next();

private:
    // The last page's "下一步": writes the choices and closes with OK.
    void finish();

    std::unique_ptr<Ui::TInitForm> ui;
    DataModule &dm_;
};

} // namespace qorvel
