#include "app/Seams.h"

#include <cstdio>

namespace qorvel {

namespace {
class StderrPrompter : public Prompter {
public:
    void inform(const QString &text) override { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
    bool confirm(const QString &text) override
    {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return false;
    }
};

class NoFileDialogs : public FileDialogs {
public:
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &) override { return {}; }
    bool openWithAssociatedProgram(const QString &) override { return false; }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

StderrPrompter stderrPrompter;
Prompter *currentPrompter = &stderrPrompter;
NoFileDialogs noFileDialogs;
FileDialogs *currentFileDialogs = &noFileDialogs;
SystemClock systemClock;
const Clock *currentClock = &systemClock;
} // namespace

Prompter &Prompter::current() { return *currentPrompter; }
void Prompter::install(Prompter *p) { currentPrompter = p ? p : &stderrPrompter; }

FileDialogs &FileDialogs::current() { return *currentFileDialogs; }
void FileDialogs::install(FileDialogs *d) { currentFileDialogs = d ? d : &noFileDialogs; }

const Clock &Clock::current() { return *currentClock; }
void Clock::install(const Clock *c) { currentClock = c ? c : &systemClock; }

} // namespace qorvel
