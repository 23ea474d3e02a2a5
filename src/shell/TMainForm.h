#pragma once

#include "shell/NavPage.h"

#include <QMainWindow>

namespace qorvel {

class DataModule;

// The main window around all pages.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(DataModule &dm, QWidget *parent = nullptr);

    ShellContext &context() { return ctx_; }

public slots:
    void openSettings();

private:
    DataModule &dm_;
    ShellContext ctx_;
};

} // namespace qorvel
