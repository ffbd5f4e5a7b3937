// The time-stretch and pitch-shift lamps, the Preview and Save commands they
// gate, the reset buttons and the algorithm options, on the real window.
#include "ParameterWindow.h"

#include <QApplication>

namespace {

// One of the window's reset buttons.
using PushButtonRef = ui::PushButton Window1::*;

class Lamps : public ParameterWindow {
protected:
    // Clicks a radio button on its indicator, as a user would.
    void choose(ui::RadioButton& option) {
        QTest::mouseClick(&option, Qt::LeftButton, {}, QPoint(8, option.height() / 2));
    }
};

TEST_F(Lamps, AllDarkWithTheDefaults) { EXPECT_EQ(lamps(), "- - - -"); }

TEST_F(Lamps, EachTextChangeSetsItsLampAndTheCommands) {
    // Texts set one after the other; each row shows the state after it.
    struct Step {
        bool timeFactor;
        const char* text;
        const char* state;
    };
    const Step steps[] = {
        {true, "150%", "stretch - preview save"},
        {true, "100%", "- - - -"},
        {false, "+5", "- shift preview save"},
        {true, "150%", "stretch shift preview save"},
        {false, "0", "stretch - preview save"},
        // A text that is neither the default nor usable leaves the other
        // parameter's commands alone...
        {false, "", "stretch - preview save"},
        {true, "100%", "- - preview save"},
        // ...and only the default text of the other withdraws them.
        {false, "0", "- - - -"},
        // The comparison is of texts: these read as the default value but
        // differ from the default text.
        {false, "+0", "- shift preview save"},
        {false, "-0", "- shift preview save"},
        {false, "00", "- shift preview save"},
        {false, "0", "- - - -"},
        {true, "100.0%", "stretch - preview save"},
        {true, "0100%", "stretch - preview save"},
        {true, "100", "- - - -"},
        // Out of range, or not a number: inactive.
        {true, "2001%", "- - - -"},
        {true, "24.99%", "- - - -"},
        {true, "abc", "- - - -"},
        {true, "2000%", "stretch - preview save"},
        {true, "25", "stretch - preview save"},
        {false, "+24", "stretch shift preview save"},
        {false, "-25", "stretch - preview save"},
        {false, "+25", "stretch - preview save"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.timeFactor ? "time factor " : "transpose ") + step.text);
        (step.timeFactor ? timeFactor() : transpose()).SetText(step.text);
        EXPECT_EQ(lamps(), step.state);
    }
}

TEST_F(Lamps, TypingFollowsEveryIntermediateText) {
    timeFactor().setFocus(Qt::TabFocusReason);
    ASSERT_EQ(timeFactor().SelLength(), 3);  // "100" selected
    QTest::keyClick(&timeFactor(), '1');
    EXPECT_EQ(lamps(), "- - - -");
    QTest::keyClick(&timeFactor(), '5');
    EXPECT_EQ(lamps(), "- - - -");
    QTest::keyClick(&timeFactor(), '0');
    EXPECT_EQ(lamps(), "stretch - preview save");
    QTest::keyClick(&timeFactor(), Qt::Key_Return);
    EXPECT_EQ(timeFactor().Text(), "150%");
    EXPECT_EQ(lamps(), "stretch - preview save");

    // From a lit time factor the intermediate "1" darkens it until "150".
    timeFactor().SetText("200%");
    timeFactor().setFocus(Qt::TabFocusReason);
    EXPECT_EQ(lamps(), "stretch - preview save");
    QTest::keyClick(&timeFactor(), '1');
    EXPECT_EQ(lamps(), "- - - -");
    QTest::keyClicks(&timeFactor(), "5");
    EXPECT_EQ(lamps(), "- - - -");
    QTest::keyClicks(&timeFactor(), "0");
    EXPECT_EQ(lamps(), "stretch - preview save");
    w().ClearKeyboardFocus();

    // Typing the default over the default changes nothing.
    typeAndLeave(timeFactor(), "100");
    EXPECT_EQ(lamps(), "- - - -");
    typeAndLeave(transpose(), "+0");
    EXPECT_EQ(lamps(), "- shift preview save");
}

TEST_F(Lamps, WithoutASoundDevicePreviewIsNeverTouched) {
    w().SetSoundcard(false);
    timeFactor().SetText("150%");
    EXPECT_EQ(lamps(), "stretch - - save");
    transpose().SetText("+5");
    EXPECT_EQ(lamps(), "stretch shift - save");

    // Nor disabled: a Preview left enabled stays so.
    w().Button_Preview().SetEnabled(true);
    timeFactor().SetText("100%");
    transpose().SetText("0");
    EXPECT_EQ(lamps(), "- - preview -");
}

TEST_F(Lamps, TheCycleLengthLightsNothing) {
    typeAndLeave(cycleLength(), "500");
    EXPECT_EQ(cycleLength().Text(), "500");
    EXPECT_EQ(lamps(), "- - - -");
}

TEST_F(Lamps, ResetButtonsBringBackTheDefaultsFormatted) {
    typeAndLeave(timeFactor(), "150");
    typeAndLeave(cycleLength(), "500");
    typeAndLeave(transpose(), "5");
    ASSERT_EQ(lamps(), "stretch shift preview save");

    // The transposition first: the time factor still asks for a change.
    QTest::mouseClick(&w().Button_ResetTranspose, Qt::LeftButton);
    EXPECT_EQ(transpose().Text(), "0");
    EXPECT_EQ(lamps(), "stretch - preview save");

    QTest::mouseClick(&w().Button_ResetCycleLength, Qt::LeftButton);
    EXPECT_EQ(cycleLength().Text(), "1000");
    EXPECT_EQ(lamps(), "stretch - preview save");

    QTest::mouseClick(&w().Button_ResetTimeFactor, Qt::LeftButton);
    EXPECT_EQ(timeFactor().Text(), "100%");
    EXPECT_EQ(lamps(), "- - - -");

    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    // The reset went through the field's focus handler.
    EXPECT_EQ(w().UndoTimeFactor, "150");
    EXPECT_EQ(w().UndoCycleLength, "500");
    EXPECT_EQ(w().UndoTranspose, "5");
}

TEST_F(Lamps, AResetFormatsTheFieldBeingEditedFirst) {
    transpose().setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&transpose(), "30");
    QTest::mouseClick(&w().Button_ResetTimeFactor, Qt::LeftButton);
    EXPECT_EQ(transpose().Text(), "+24");
    EXPECT_EQ(timeFactor().Text(), "100%");
    EXPECT_EQ(lamps(), "- shift preview save");
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(Lamps, AResetClickedInAnInactiveWindowStillGoesThroughTheFocusHandlers) {
    typeAndLeave(timeFactor(), "150");
    typeAndLeave(cycleLength(), "500");
    typeAndLeave(transpose(), "5");
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    struct Row {
        PushButtonRef button;
        ui::EditField& field;
        const char* after;
    };
    const Row rows[] = {
        {&Window1::Button_ResetTimeFactor, timeFactor(), "100%"},
        {&Window1::Button_ResetCycleLength, cycleLength(), "1000"},
        {&Window1::Button_ResetTranspose, transpose(), "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.after);
        QTest::mouseClick(&(w().*row.button), Qt::LeftButton);
        EXPECT_EQ(row.field.Text(), row.after);
        EXPECT_FALSE(row.field.HasFocusNow());
    }
    EXPECT_EQ(w().UndoTimeFactor, "150");
    EXPECT_EQ(w().UndoCycleLength, "500");
    EXPECT_EQ(w().UndoTranspose, "5");
    EXPECT_EQ(lamps(), "- - - -");
}

TEST_F(Lamps, ClassicDropsTheDecimalsOfTheTimeFactor) {
    struct Case {
        const char* before;
        const char* after;
        const char* state;  // with the transposition at "0"
    };
    const Case cases[] = {
        {"33.75%", "33%", "stretch - preview save"},
        {"100.5%", "100%", "- - - -"},
        {"150.99%", "150%", "stretch - preview save"},
        {"150%", "150%", "stretch - preview save"},
        {"0150%", "0150%", "stretch - preview save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        choose(w().Option_Revised());
        ASSERT_TRUE(w().Option_Revised().Value());
        timeFactor().SetText(c.before);
        choose(w().Option_Classic);
        ASSERT_TRUE(w().Option_Classic.Value());
        EXPECT_EQ(timeFactor().Text(), c.after);
        EXPECT_EQ(lamps(), c.state);
    }
}

TEST_F(Lamps, ChoosingAnAlgorithmFormatsTheFieldBeingEdited) {
    // The time factor being edited under REVISED: CLASSIC cuts its decimals,
    // and the field then leaves formatted.
    timeFactor().setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&timeFactor(), "150.25");
    choose(w().Option_Classic);
    EXPECT_EQ(timeFactor().Text(), "150%");
    EXPECT_EQ(QApplication::focusWidget(), nullptr);

    // A decimal text without its "%" in the middle of an edit still gets one.
    choose(w().Option_Revised());
    timeFactor().setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&timeFactor(), "33.5");
    choose(w().Option_Classic);
    EXPECT_EQ(timeFactor().Text(), "33%");

    // Back to REVISED while the cycle length is being edited.
    cycleLength().setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&cycleLength(), "5");
    choose(w().Option_Revised());
    EXPECT_TRUE(w().Option_Revised().Value());
    EXPECT_EQ(cycleLength().Text(), "20");
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

}  // namespace
