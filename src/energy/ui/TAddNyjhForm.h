#pragma once

#include "energy/Plan.h"

#include <QDialog>
#include <memory>

class QTableWidget;

namespace Ui {
class TAddNyjhForm;
}

namespace qorvel {

class DataModule;

// "能耗计划设置": one annual or monthly energy plan of one department, set
// against last year's actual figures of the same period.
class TAddNyjhForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddNyjhForm(DataModule &dm, QWidget *parent = nullptr);
    ~TAddNyjhForm() override;

    // Prepares the dialog for a plan type with its period (month ignored for
    // an annual plan), a department id (0 for none) and the department box
    // text ("<点击选择>" when there is none). Resets the continuous-mode
    // counter and, with a department, loads the plan.
    void setup(int type, int year, int month, qint64 departmentId, const QString &departmentText);

    // Plans saved with "连续添加" since setup.
    int continuousCount() const { return counter_; }
    qint64 departmentId() const { return departmentId_; }
    const energy::PlanSheet &sheet() const { return sheet_; }

    // What the department picker does on confirmation: the box shows the
    // name, the department becomes the dialog's, and the plan loads.
    void chooseDepartment(qint64 id, const QString &name);

    // "保存". Returns true when the plan was written.
    bool save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupGrids();
    void periodEdited();
    void load();
    energy::PlanKey currentKey() const;
    void showSheet();
    void showLine(int row);
    void summaryEdited(int row, int column);
    void lineEdited(int row, int column);
    void cellClicked();
    void setDepartmentText(const QString &text);

    std::unique_ptr<Ui::TAddNyjhForm> ui_;
    DataModule &dm_;
    energy::PlanSheet sheet_;
    qint64 departmentId_ = 0;
    int counter_ = 0;
    int loadedYear_ = 0;
    int loadedMonth_ = 0;
    bool filling_ = false;
};

} // namespace qorvel
