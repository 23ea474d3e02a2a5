#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace Ui {
class TConfForm;
}

class QLineEdit;
class QTreeWidgetItem;

namespace qorvel {

class DataModule;
class TAddDwForm;

// "参数设置": departments (written at once, as each is saved), energy types,
// custom field labels, dictionaries and the enterprise name (written together
// on "确定"; "取消" discards them).
class TConfForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfForm(DataModule &dm, QWidget *parent = nullptr);
    ~TConfForm() override;

    // The add / rename dialog, created with this one (tests drive it).
    TAddDwForm *addForm() const { return addForm_; }

    // Rebuilds the department tree and selects the department's node, or the
    // first node when it is not found.
    void loadDepartmentTree(qint64 selectId = 0);

    // The buttons of the tabs, callable directly.
    void addSameLevel();
    void addChild();
    void renameSelected();
    void deleteSelected();
    void moveUp();
    void moveDown();
    void addEnergyType();
    void deleteEnergyType();
    void confirm();

private:
    void showGroup(int row);
    void loadEnergyGrid();
    void moveSelected(int step);
    void openAddForm();
    QList<QLineEdit *> labelEdits() const;

    std::unique_ptr<Ui::TConfForm> ui_;
    DataModule &dm_;
    TAddDwForm *addForm_ = nullptr;
    // Dictionary texts edited in this opening, by group, and the group shown.
    QHash<QString, QString> dictionaryTexts_;
    QString shownGroup_;
    QList<qint64> deletedEnergyTypes_;
    bool energyEdited_ = false;
    QString storedCompanyName_;
};

} // namespace qorvel
