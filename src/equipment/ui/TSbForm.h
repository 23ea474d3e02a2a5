#pragma once

#include "equipment/EquipmentRecord.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

namespace Ui {
class TSbForm;
}

namespace qorvel {

class DataModule;
class DocumentsPanel;
class EquipmentPartsTab;
class EquipmentRepairsTab;

// "设备详细信息": the record of one piece of equipment. The work is done by
// equipment::EquipmentRecord; this is its face.
//
// How the equipment page uses it (the dialog may be created once and reused;
// every opening starts afresh):
//
//   "新增":   form.openNew(ctx.filterDepartmentId);  form.exec();
//             if (form.saveCount() > 0) { re-read the list; select form.currentId(); }
//   "查看":   form.openExisting(id, idsInListOrder);  const int r = form.exec();
//             if (r == QDialog::Accepted) { re-read the list; select form.currentId(); }
//
// exec() returns Accepted when the dialog was closed by "保存" with "连续添加"
// unticked, Rejected otherwise. saveCount() tells how many rows were saved
// during the showing (several with "连续添加"); currentId() is the record
// shown last (the arrow buttons move it through the caller's ids). The
// signal recordSaved fires after every save, recordShown after every opening.
class TSbForm : public QDialog {
    Q_OBJECT
public:
    explicit TSbForm(DataModule &dm, QWidget *parent = nullptr);
    ~TSbForm() override;

    // A new record with the id NextEquipmentId; departmentId (the page's
    // FilterDepartmentId, 0 for none) presets its department. Resets the
    // save counter.
    void openNew(qint64 departmentId = 0);
    // The stored record id. ids is the caller's list in its order: the
    // previous / next arrows move through it (on its first or last id they
    // show that record again). Resets the save counter.
    void openExisting(qint64 id, const QList<qint64> &ids = {});

    int saveCount() const { return saveCount_; }
    const QList<qint64> &savedIds() const { return savedIds_; }
    qint64 currentId() const { return record_.id(); }
    equipment::EquipmentRecord &record() { return record_; }

    // Relabels the user-labelled fields (resS1 … resDt3) with the first nine
    // of the eleven custom labels.
    void applyCustomFieldLabels(const QStringList &labels);

    // Chooses a department for "使用部门" in place of the shared pick list:
    // true with its id and node text.
    using DepartmentPicker = std::function<bool(QWidget *anchor, qint64 *id, QString *text)>;
    void setDepartmentPicker(DepartmentPicker picker);

    // The tabs "配件", "维修" and "  文档  ".
    EquipmentPartsTab *partsTab() const { return partsTab_; }
    EquipmentRepairsTab *repairsTab() const { return repairsTab_; }
    DocumentsPanel *documentsPanel() const { return docsPanel_; }

signals:
    void recordSaved(qint64 id);
    void recordShown(qint64 id);

public slots:
    // "保存" (continuing with a new record when "连续添加" is ticked).
    void save();
    // "保存并复制添加".
    void saveAndCopy();
    void previous();
    void next();
    // "参数设置".
    void openSettings();
    void chooseDepartment();
    // A department chosen in the pick list: its node text is stored.
    void departmentChosen(qint64 id, const QString &text);
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding;
    void bindEditors();
    void opening();
    void fillEditors();
    void fillLists();
    void showDepreciation();
    void edited(const QString &field, const QVariant &value);
    bool saveRecord(bool recalculateFirst);
    void move(int step);
    void tabShown(int index);

    DataModule &dm_;
    std::unique_ptr<Ui::TSbForm> ui_;
    equipment::EquipmentRecord record_;
    QList<Binding> bindings_;
    bool ready_ = false;
    int saveCount_ = 0;
    QList<qint64> savedIds_;
    qint64 presetDepartment_ = 0;
    QList<qint64> ids_;
    EquipmentPartsTab *partsTab_ = nullptr;
    EquipmentRepairsTab *repairsTab_ = nullptr;
    DocumentsPanel *docsPanel_ = nullptr;
};

} // namespace qorvel
