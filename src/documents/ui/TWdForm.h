#pragma once

#include <QDialog>

class QLineEdit;

namespace qorvel {

class DataModule;
class DocumentsPanel;

// "文档管理器": every stored document, of the library and of equipment,
// searched by file name, with the operations of DocumentsPanel; "添加" adds
// to the library. Opened from "工具" → "文档管理器" (action actDocuments).
class TWdForm : public QDialog {
    Q_OBJECT
public:
    explicit TWdForm(DataModule &dm, QWidget *parent = nullptr);

    DocumentsPanel *panel() const { return panel_; }

public slots:
    // "查找": lists again with the search box's text.
    void search();

private:
    QLineEdit *editSearch_;
    DocumentsPanel *panel_;
};

} // namespace qorvel
