#pragma once

#include <QDialog>
#include <functional>

class QListWidget;

namespace qorvel {

class DataModule;

// "模板管理": the output templates as icons (Word or Excel) with their
// names; "添加", "修改", "删除", "关闭".
class TModelForm : public QDialog {
    Q_OBJECT
public:
    explicit TModelForm(DataModule &dm, QWidget *parent = nullptr);

    // Runs the template dialog modally; tests replace it.
    using DialogRunner = std::function<int(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }

    QListWidget *list() const { return list_; }
    // Whether a template was added, changed or deleted while the window was open.
    bool changed() const { return changed_; }

public slots:
    void reload();
    void addTemplate();
    void editTemplate();
    void deleteTemplate();

private:
    qint64 selectedId() const;

    DataModule &dm_;
    QListWidget *list_ = nullptr;
    DialogRunner runner_;
    bool changed_ = false;
};

} // namespace qorvel
