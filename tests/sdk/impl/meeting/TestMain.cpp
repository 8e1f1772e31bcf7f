#include <QCoreApplication>

#include <gtest/gtest.h>

// The services post work to the Qt main thread: the tests run with an application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
