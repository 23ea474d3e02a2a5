#include "widgets/WaitBox.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace qorvel;

TEST(WaitBox, ShowsTextAndBarAboveOtherWindowsAndResetsOnClose)
{
    TMesBarForm box;
    EXPECT_EQ(box.text(), QStringLiteral("正在更新数据,请等待......"));
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    box.showBox(QStringLiteral("正在读取用户设置..."), 100);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("lblMessage"))->text(), QStringLiteral("正在读取用户设置..."));
    box.setStep(10);
    box.step();
    box.advance(5);
    EXPECT_EQ(box.value(), 15);
    box.setValue(500); // held at the maximum
    EXPECT_EQ(box.value(), 100);
    box.setMaximum(3);
    EXPECT_EQ(box.findChild<QProgressBar *>(QStringLiteral("pbProgress"))->maximum(), 3);
    box.closeBox();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.value(), 0);
    {
        WaitBoxScope scope(&box, QStringLiteral("x"));
        EXPECT_TRUE(box.isVisible());
    }
    EXPECT_FALSE(box.isVisible());
}
