#include "data/DataModule.h"
#include "shell/QtSeams.h"
#include "shell/TMainForm.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

using namespace qorvel;

static bool haveDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return true;
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
#else
    return true;
#endif
}

int main(int argc, char *argv[])
{
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "Qorvel 是图形界面程序，需要显示器（未设置 DISPLAY）。\n"
                     "Qorvel needs a display: run it in a desktop session, or under xvfb-run.\n");
        return 3;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qorvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Qorvel"));
    // The standard dialogs (file dialogs, the buttons of message boxes) speak
    // Chinese like the rest of the program: Qt's own translation, from the
    // program folder when shipped there, otherwise from the Qt installation.
    QTranslator qtTranslation;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    if (qtTranslation.load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QCoreApplication::applicationDirPath() + QStringLiteral("/translations")) ||
        qtTranslation.load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);

    QtPrompter prompter;
    QtFileDialogs fileDialogs;
    Prompter::install(&prompter);
    FileDialogs::install(&fileDialogs);

    DataModule dm;
    QString error;
    if (!dm.start(DataModule::defaultAppFolder(), &error)) {
        QMessageBox::critical(nullptr, kPromptCaption, error);
        return 1;
    }
    TMainForm w(dm);
    // Closing the main window ends the system, also when it closes before the
    // event loop has shown anything else (a cancelled login).
    QObject::connect(&w, &TMainForm::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    w.showMaximized();
    const int rc = app.exec();
    Prompter::install(nullptr);
    FileDialogs::install(nullptr);
    return rc;
}
