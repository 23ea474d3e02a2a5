#pragma once

#include <QDialog>

namespace qorvel {

class DataModule;

// "参数设置": departments, energy types, custom field labels and dictionaries.
class TConfForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfForm(DataModule &dm, QWidget *parent = nullptr);

private:
    DataModule &dm_;
};

} // namespace qorvel
