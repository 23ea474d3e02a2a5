#pragma once

#include "app/Seams.h"

class QWidget;

namespace qorvel {

// Real message boxes captioned "提示".
class QtPrompter : public Prompter {
public:
    void inform(const QString &text) override;
    bool confirm(const QString &text) override;
};

// Real file dialogs; produced files open with QDesktopServices.
class QtFileDialogs : public FileDialogs {
public:
    QString openFileName(const QString &caption, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &filter, const QString &defaultSuffix,
                         const QString &suggested) override;
    QString existingDirectory(const QString &caption) override;
    bool openWithAssociatedProgram(const QString &file) override;
};

// Converts a filter written as "描述|*.ext" to Qt's "描述 (*.ext)"; Qt-style
// filters pass through unchanged.
QString toQtFilter(const QString &filter);

} // namespace qorvel
