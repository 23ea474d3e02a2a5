#pragma once

#include "documents/Documents.h"

#include <QIcon>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace qorvel {

class DataModule;
class TAddWdForm;

// A list of documents as captioned icons with the buttons "添加", "删除",
// "打开", "另存为"; files dropped from the desktop are added one by one
// through the same checks as "添加". The document manager TWdForm shows one
// for the whole store, and the equipment record's tab "  文档  " embeds one:
//
//     auto *docs = new DocumentsPanel(dm, tabDocuments);   // in the tab's layout
//     docs->setEquipment(equipmentId);   // when the tab is shown (lists again)
//
// A new record that is cancelled must drop what was added for its id:
//     documents::deleteEquipmentDocuments(dm.db(), equipmentId);
// (documents/Documents.h). Messages go through the Prompter, file choices
// through FileDialogs, opening through FileDialogs::openWithAssociatedProgram.
class DocumentsPanel : public QWidget {
    Q_OBJECT
public:
    explicit DocumentsPanel(DataModule &dm, QWidget *parent = nullptr);

    // The documents of one piece of equipment (fLx 1); "添加" adds to it.
    void setEquipment(qint64 equipmentId);
    // The whole store, filtered by file name (empty: all); "添加" adds to
    // the library.
    void setLibrary(const QString &search = QString());

    qint64 equipmentId() const { return equipmentId_; }
    bool isLibrary() const { return library_; }

    QListWidget *list() const { return list_; }
    // The selected document's id, 0 when none is selected.
    qint64 selectedId() const;
    void selectId(qint64 id);
    const QList<documents::DocumentRow> &rows() const { return rows_; }

    static QIcon icon(documents::IconKind kind);

public slots:
    void reload();
    void addDocument();
    void openSelected();
    void saveSelectedAs();
    void deleteSelected();
    // Adds files (a drop); refused files are reported one message each.
    void addFiles(const QStringList &paths);

signals:
    // After an add, a drop or a delete.
    void documentsChanged();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    DataModule &dm_;
    qint64 equipmentId_ = 0;
    bool library_ = false;
    QString search_;
    QList<documents::DocumentRow> rows_;
    QListWidget *list_;
    TAddWdForm *addForm_ = nullptr;
};

} // namespace qorvel
