// The method identifiers routines give their errors, in the two forms the
// error report reads: routines of the global module and methods of the main
// window.
#include "shared/RoutineNames.h"

#include <gtest/gtest.h>

TEST(RoutineNames, ModuleRoutinesAndWindowMethodsHaveTheirOwnForm) {
    struct Case {
        QString identifier;
        const char* expected;
    };
    const Case cases[] = {
        {ModuleRoutine("SoundFile_Read", "b"), "Module1.SoundFile_Read%b%"},
        {ModuleRoutine("SoundFile_Write"), "Module1.SoundFile_Write%%"},
        {ModuleRoutine("Sound_Process", "", "ci4i4"), "Module1.Sound_Process%%ci4i4"},
        {WindowRoutine("Thread_Save_Run"), "Window1.Window1.Thread_Save_Run%%o<Window1.Window1>"},
        {WindowRoutine("EditField1_KeyDown", "b", "s"), "Window1.Window1.EditField1_KeyDown%b%o<Window1.Window1>s"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.identifier, c.expected);
}
