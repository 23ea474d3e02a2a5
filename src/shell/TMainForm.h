#pragma once

#include "widgets/NavPage.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace qorvel {

class DataModule;
class Progress;
namespace widgets { class TMesBarForm; }

// The main window around all pages: the main menu, the navigation bar of five
// groups with their trees, the page area and the status bar; the show
// sequence at start, the persisted display settings and the closing sequence.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    static const QString kVersionPanel; // "V2.06"
    enum Scheme { LightBlue = 0, CoolBlack = 1 };

    explicit TMainForm(DataModule &dm, QWidget *parent = nullptr);
    ~TMainForm() override;

    widgets::ShellContext &context() { return ctx_; }
    widgets::TMesBarForm *waitBox() const { return waitBox_; }

    // The show sequence: login, first-run wizard, lists, first group, labels,
    // display settings, template menus, net-value reminder. Runs once, when
    // the window is first shown. Returns false when the login was cancelled
    // or the accounts could not be read (the engine's message is shown; the
    // window is then closed without saving the settings).
    bool runShowSequence();

    // Activates a navigation group (0 to 4), as the navigation bar does.
    void activateGroup(int index);
    int activeGroup() const { return activeGroup_; }
    QTreeWidget *groupTree(widgets::NavGroup group) const;
    // The page widget now shown for a group (a registered page, or the
    // placeholder while no page of that group exists).
    QWidget *groupPage(widgets::NavGroup group) const;

    // Check items whose state is persisted, by object name.
    QAction *checkItem(const QString &name) const;
    QMenu *columnMenu() const { return columnMenu_; }
    QMenu *statisticsMenu() const { return statisticsMenu_; }
    Scheme scheme() const;

    void LoadDisplaySettings();
    void SaveDisplaySettings();
    void ApplyColourScheme();

    // Test seams: how the executable is started again, and the start-up
    // net-value reminder.
    void setRestarter(std::function<bool()> restart) { restarter_ = std::move(restart); }
    void setNetValueReminder(std::function<void(DataModule &, Progress *)> r) { netValueReminder_ = std::move(r); }
    bool savesSettingsOnClose() const { return saveOnClose_; }

public slots:
    void openSettings();
    void openAccounts();
    void openManual();
    void openAbout();
    void compactDatabase();
    void backupDatabase();
    void restoreDatabase();
    void reinitialiseDatabase();
    void chooseScheme(int scheme);
    void rebuildEquipmentTree();

signals:
    // The window has closed; the application ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Group {
        widgets::NavGroup id;
        QString caption;
        QTreeWidget *tree = nullptr;
        QWidget *host = nullptr;  // the page area of the group
        QWidget *page = nullptr;  // current page (widgets::NavPage or placeholder)
    };

    void buildMenus();
    void buildNavigation();
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption);
    void runMenuCommand(const QString &actionName, const QString &caption);
    void onNavChanged(int index);
    void onTreeClicked(QTreeWidgetItem *item);
    widgets::NavPage *navPage(const Group &g) const;
    // Whether the group's page is made afresh on every activation.
    bool isFresh(const Group &g) const;
    // Activates the active group again when its page is made afresh per
    // activation, so that it shows changed settings; whether it was.
    bool remakeFreshPage();
    void ensurePage(Group &g);
    void releasePage(Group &g);
    QWidget *makePlaceholder(const Group &g);
    void restartProgram(bool saveSettings);
    // After a maintenance job refused or failed: opens the database again and
    // shows the message; restarts when the database cannot be opened.
    bool reopenAfterRefusal(const QString &message);

    DataModule &dm_;
    widgets::ShellContext ctx_;
    widgets::TMesBarForm *waitBox_ = nullptr;
    QToolBox *navBar_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    QLabel *versionPanel_ = nullptr;
    QMenu *columnMenu_ = nullptr;
    QMenu *statisticsMenu_ = nullptr;
    QAction *schemeItems_[2] = {nullptr, nullptr};
    QList<QAction *> checkItems_;
    QList<Group> groups_;
    int activeGroup_ = -1;
    bool showSequenceStarted_ = false;
    bool settingsLoaded_ = false;
    bool keepMaximised_ = false;
    bool saveOnClose_ = true;
    bool switching_ = false;
    std::function<bool()> restarter_;
    std::function<void(DataModule &, Progress *)> netValueReminder_;
};

} // namespace qorvel
