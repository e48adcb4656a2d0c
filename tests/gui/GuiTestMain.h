#pragma once
// The entry of a window test. Each test is a program of its own on Linux; for Windows, where every
// statically linked program costs a long link and every start under Wine a second, all of them are one
// program (GuiTestRunner.cpp) that runs the test named by its first argument.
#include <QApplication>
#include <QtTest>

#ifdef ORDINOR_GUI_TEST_RUNNER

namespace ordinor::test {
using GuiTestEntry = int (*)(int argc, char* argv[]);
bool Register_Gui_Test(const char* name, GuiTestEntry entry);
} // namespace ordinor::test

// What QTEST_MAIN does, under the test's name instead of main().
#define ORDINOR_GUI_TEST_MAIN(TestObject)                                                                    \
    static int Run_##TestObject(int argc, char* argv[]) {                                                    \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }                                                                                                        \
    [[maybe_unused]] static const bool Registered_##TestObject =                                             \
        ordinor::test::Register_Gui_Test(#TestObject, &Run_##TestObject);

#else

#define ORDINOR_GUI_TEST_MAIN(TestObject) QTEST_MAIN(TestObject)

#endif
