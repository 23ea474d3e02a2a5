#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qorvel {

// Messages to the user: information boxes with OK and OK/Cancel questions,
// captioned "提示". The application installs one that shows real boxes; tests
// and the command line install scripted ones.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void inform(const QString &text) = 0;
    // true for OK, false for Cancel.
    virtual bool confirm(const QString &text) = 0;

    static Prompter &current();
    // Installs a prompter (not owned); nullptr restores the default, which
    // answers every question with Cancel and writes the texts to stderr.
    static void install(Prompter *p);
};

inline const QString kPromptCaption = QStringLiteral("提示");

// Answers questions from a queue (Cancel when the queue is empty) and keeps
// every text it was shown, in order.
class ScriptedPrompter : public Prompter {
public:
    void inform(const QString &text) override { informed << text; all << text; }
    bool confirm(const QString &text) override
    {
        asked << text;
        all << text;
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    QStringList informed;
    QStringList asked;
    QStringList all;
    QList<bool> answers;
    bool defaultAnswer = false;
};

// File choices. Tests set the next chosen names; an empty name is Cancel.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual QString openFileName(const QString &caption, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &filter,
                                 const QString &defaultSuffix, const QString &suggested = QString()) = 0;
    virtual QString existingDirectory(const QString &caption) = 0;
    // Opens a produced file with the user's associated program.
    virtual bool openWithAssociatedProgram(const QString &file) = 0;

    static FileDialogs &current();
    static void install(FileDialogs *d);
};

class ScriptedFileDialogs : public FileDialogs {
public:
    QString openFileName(const QString &, const QString &) override { return take(); }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        return take();
    }
    QString existingDirectory(const QString &) override { return take(); }
    bool openWithAssociatedProgram(const QString &file) override
    {
        opened << file;
        return true;
    }
    QStringList nextNames;
    QStringList opened;

private:
    QString take() { return nextNames.isEmpty() ? QString() : nextNames.takeFirst(); }
};

// Today and now. Tests install a fixed clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }

    static const Clock &current();
    static void install(const Clock *c);
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t) : t_(std::move(t)) {}
    explicit FixedClock(QDate d) : t_(d.startOfDay()) {}
    QDateTime now() const override { return t_; }
    void set(QDateTime t) { t_ = std::move(t); }

private:
    QDateTime t_;
};

// Progress of long core jobs. The wait box implements it; core code never
// touches widgets.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setText(const QString &) {}
    virtual void setMaximum(int) {}
    virtual void setValue(int) {}
};

} // namespace qorvel
