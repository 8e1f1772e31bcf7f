// The tool kernel's translucent windows and the program's follow one compositor watch: the window
// layer is linked once into the process, not copied into the kernel beside the program's copy.
// Linked as the program is (the layer before the kernel). A second copy still yields one watch here
// (the program's symbols take the kernel's calls), but the ASan run stops at start on its doubled
// globals, which is where this test catches it.
#include <ToolWindowLook.h>

#include "window/CompositorWatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

namespace {

int watchesInTheProcess()
{
    int count = 0;
    for (QObject* child : QCoreApplication::instance()->children())
        count += qstrcmp(child->metaObject()->className(), "zuv::platform::CompositorWatch") == 0;
    return count;
}

TEST(ToolWindowLook, TheKernelAndTheProgramShareOneCompositorWatch)
{
    QWidget toolWindow;
    makeToolTranslucentWindow(&toolWindow, 8);
    zuv::platform::CompositorWatch* programs = zuv::platform::CompositorWatch::instance();
    ASSERT_NE(programs, nullptr);
    EXPECT_EQ(watchesInTheProcess(), 1);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
