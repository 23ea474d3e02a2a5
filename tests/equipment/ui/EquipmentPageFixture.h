#pragma once

// The equipment page as the main window shows it, for the page's GUI tests.

#include "equipment/EquipmentListFixture.h"
#include "equipment/ui/TSbFrame.h"
#include "shell/TMainForm.h"
#include "support/TestDb.h"
#include "widgets/ShellHooks.h"

#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace qorvel::test {

// Shows the equipment group of the main window (without the net value
// reminder); its page, null when it is not the equipment page.
inline TSbFrame *showEquipmentPage(TMainForm &form)
{
    form.setNetValueReminder([](DataModule &, Progress *) {});
    form.activateGroup(static_cast<int>(widgets::NavGroup::Equipment));
    return qobject_cast<TSbFrame *>(form.groupPage(widgets::NavGroup::Equipment));
}

// The ids of a list in its order.
inline QList<qint64> listedIds(const LazyTableModel *model)
{
    QList<qint64> out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->idAt(r);
    return out;
}

// A main window on the equipment page over the shared departments and the six
// pieces of equipment of addEquipmentRows; seed() adds what a test needs
// before the window opens.
struct EquipmentPageTest : ::testing::Test {
    TestDb t{false};
    Database &db = t.db();
    std::unique_ptr<TMainForm> form;
    TSbFrame *page = nullptr;
    QTreeWidget *tree = nullptr;

    void SetUp() override
    {
        addStandardDepartments(db);
        addEquipmentRows(db);
        seed();
        form = std::make_unique<TMainForm>(t.dm());
        page = showEquipmentPage(*form);
        ASSERT_NE(page, nullptr);
        tree = form->groupTree(widgets::NavGroup::Equipment);
    }
    virtual void seed() {}
    QList<qint64> listed() const { return listedIds(page->model()); }
};

} // namespace qorvel::test
