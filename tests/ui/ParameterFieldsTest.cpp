// The three parameter fields as a user meets them: what getting the focus
// does to the text, which keys each field lets through, and how the text is
// checked and formatted when the field is left. Real keys go into the real
// window's fields.
#include "ParameterWindow.h"

#include "platform/NumberText.h"

#include <QApplication>
#include <QClipboard>
#include <functional>

namespace {

// An empty subclass of ParameterWindow, so the TEST_F tests below get a suite name of their own.
// All their setup comes from ParameterWindow::SetUp: fields at "100%", "1000" and "0", the
// parameter controls enabled, and a sound device present.
class ParameterFields : public ParameterWindow {};

// One typed case for the three parameterized suites. The name becomes the test's name through each
// instantiation's name generator, so it must be a valid gtest name and unique within its table;
// the same name may recur in another table, since each table runs under its own suite.
struct Entry {
    const char* name;
    const char* start;  // the field's text before it gets the focus
    const char* keys;   // typed over the whole text, which the focus selected; "\b" is Backspace
    const char* after;  // the text once the field is left
};

// Lets gtest print a failing parameter as its case name rather than as the struct's raw bytes.
// gtest finds it by argument-dependent lookup, so it must stay in the same namespace as Entry.
void PrintTo(const Entry& entry, std::ostream* os) { *os << entry.name; }

// Time factor.

const Entry kTimeFactor[] = {
    {"TwoDecimalsAreCutNotRounded", "100%", "150.255", "150.25%"},
    {"APointWithNothingAfterGoes", "100%", "150.", "150%"},
    {"ZeroIsTheDefault", "100%", "0", "100%"},
    {"BelowTheRangeIsTheLowerBound", "100%", "24.99", "25%"},
    {"AFractionBelowTheRange", "100%", "0.5", "25%"},
    {"AboveTheRangeIsTheUpperBound", "100%", "2500", "2000%"},
    {"TwoDecimalsStay", "100%", "33.25", "33.25%"},
    {"AnEmptyFieldIsTheDefault", "150%", "\b", "100%"},
    {"LeadingZerosStay", "100%", "0150", "0150%"},
    {"TrailingZerosStay", "100%", "150.50", "150.50%"},
    {"LettersAndPercentAreRefused", "100%", "1a5%0", "150%"},
    {"ASecondPointIsRefused", "100%", "150.2.5", "150.25%"},
    {"APointIntoAnEmptyFieldIsRefused", "150%", "\b.50", "50%"},
    {"TheWholeUpperBound", "100%", "2000", "2000%"},
    // The "%" goes after a field full of typed characters.
    {"AFullFieldWithDecimalsKeepsThem", "100%", "00150.25", "00150.25%"},
    {"AFullFieldOfDigitsKeepsThem", "100%", "00000150", "00000150%"},
    {"AFullFieldWithOneDecimalKeepsIt", "100%", "000150.5", "000150.5%"},
    {"ANinthTypedCharacterIsRefused", "100%", "000000150", "25%"},
};

// Each row of kTimeFactor becomes one test. The last row shows two rules at once: of "000000150"
// the ninth character is refused, leaving "00000015", which reads as 15, below the lower bound, so
// the field leaves as "25%". Likewise "1a5%0" lets in only "150".
class TimeFactorEntry : public ParameterFields, public ::testing::WithParamInterface<Entry> {};

// The start text is set before the field gets the focus, so the focus handling takes off the
// decoration and selects everything. The first typed key then replaces the whole text, which is
// how "\b" leaves an empty field.
TEST_P(TimeFactorEntry, LeavesTheFieldInItsDisplayedForm) {
    timeFactor().SetText(GetParam().start);
    typeAndLeave(timeFactor(), GetParam().keys);
    EXPECT_EQ(timeFactor().Text(), GetParam().after);
    EXPECT_FALSE(timeFactor().hasFocus());
}

INSTANTIATE_TEST_SUITE_P(Typed, TimeFactorEntry, ::testing::ValuesIn(kTimeFactor),
                         [](const auto& info) { return std::string(info.param.name); });

// Cycle length.

const Entry kCycleLength[] = {
    {"BelowTheRangeIsTheLowerBound", "1000", "5", "20"},
    {"ZeroIsTheDefault", "1000", "0", "1000"},
    {"AnEmptyFieldIsTheDefault", "500", "\b", "1000"},
    {"AboveTheRangeIsTheUpperBound", "1000", "3000", "2000"},
    {"LeadingZerosStay", "1000", "0050", "0050"},
    {"APointAndSignsAreRefused", "1000", "-1.50+", "150"},
    {"FourCharactersAtMost", "1000", "12345", "1234"},
};

// Worked bounds: "5" rises to 20 and "3000" falls to 2000. Of "12345" the fifth key is refused,
// and "1234" lies inside the range, so it stays as typed. Of "-1.50+" only the digits "150" get
// in.
class CycleLengthEntry : public ParameterFields, public ::testing::WithParamInterface<Entry> {};

TEST_P(CycleLengthEntry, LeavesTheFieldInItsDisplayedForm) {
    cycleLength().SetText(GetParam().start);
    typeAndLeave(cycleLength(), GetParam().keys);
    EXPECT_EQ(cycleLength().Text(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Typed, CycleLengthEntry, ::testing::ValuesIn(kCycleLength),
                         [](const auto& info) { return std::string(info.param.name); });

// Transposition.

const Entry kTranspose[] = {
    {"APositiveValueGetsItsPlus", "0", "5", "+5"},
    {"AboveTheRangeIsTheUpperBound", "0", "30", "+24"},
    {"BelowTheRangeIsTheLowerBound", "0", "-30", "-24"},
    {"AnEmptyFieldIsTheDefault", "+5", "\b", "0"},
    {"ZeroStays", "+5", "0", "0"},
    {"APlusZeroStays", "0", "+0", "+0"},
    {"AMinusZeroStays", "0", "-0", "-0"},
    {"TheDefaultTakesNoSecondZero", "0", "00", "0"},
    {"ANegativeValueStays", "0", "-12", "-12"},
    {"TwoDigitsAtMostWithoutASign", "0", "123", "+12"},
    {"OneSignOnly", "0", "-+5", "-5"},
    {"NoSignAfterADigit", "0", "5-", "+5"},
    {"APointIsRefused", "0", "1.5", "+15"},
    {"ALoneSignIsTheDefault", "+5", "-", "0"},
};

// Worked cases: "30" clamps to "+24". Of "123" the third digit is refused when there is no sign,
// so "12" leaves as "+12". In "-+5" the second sign is refused, giving "-5". A lone "-" counts as
// empty and leaves as the default "0".
class TransposeEntry : public ParameterFields, public ::testing::WithParamInterface<Entry> {};

TEST_P(TransposeEntry, LeavesTheFieldInItsDisplayedForm) {
    transpose().SetText(GetParam().start);
    typeAndLeave(transpose(), GetParam().keys);
    EXPECT_EQ(transpose().Text(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Typed, TransposeEntry, ::testing::ValuesIn(kTranspose),
                         [](const auto& info) { return std::string(info.param.name); });

// Focus.

TEST_F(ParameterFields, GettingTheFocusTakesOffTheDecorationSelectsAllAndKeepsTheUndoText) {
    // displayed is set while the field has no focus, editing is what getting the focus must leave
    // in it, and undo points at the window's copy that Escape restores.
    struct Case {
        ui::EditField* field;
        QString displayed, editing;
        QString* undo;
    };
    // The time factor loses its "%" and the transposition its "+", while a "-" stays. The cycle
    // length has no decoration, so both of its forms are the same.
    const Case cases[] = {
        {&timeFactor(), "150.25%", "150.25", &w().UndoTimeFactor},
        {&cycleLength(), "0050", "0050", &w().UndoCycleLength},
        {&transpose(), "+5", "5", &w().UndoTranspose},
        {&transpose(), "-12", "-12", &w().UndoTranspose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayed.toStdString());
        // Taking the focus away first makes setFocus a real focus change in every case. The
        // transposition appears twice, and Qt sends no new focus-in event to a widget that already
        // holds the focus.
        w().ClearKeyboardFocus();
        c.field->SetText(c.displayed);
        c.field->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(c.field->Text(), c.editing);
        EXPECT_EQ(c.field->SelStart(), 0);
        EXPECT_EQ(c.field->SelLength(), c.editing.size());
        EXPECT_EQ(*c.undo, c.editing);
    }
}

TEST_F(ParameterFields, AClickGivesTheFocusWithTheWholeTextSelected) {
    timeFactor().SetText("150%");
    QTest::mouseClick(&timeFactor(), Qt::LeftButton);
    EXPECT_TRUE(timeFactor().hasFocus());
    // The click takes off the "%" just as Tab does, and the selection covers all three remaining
    // characters instead of leaving a caret at the click point.
    EXPECT_EQ(timeFactor().Text(), "150");
    EXPECT_EQ(timeFactor().SelLength(), 3);
}

// Tab moves the focus from time factor to cycle length to transposition, and each field formats
// the text it leaves: "150" gains its "%", "5" rises to the lower bound 20, and "7" gains its "+",
// here when the focus is simply taken away.
TEST_F(ParameterFields, TabFormatsTheFieldItLeaves) {
    timeFactor().setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&timeFactor(), "150");
    QTest::keyClick(&timeFactor(), Qt::Key_Tab);
    EXPECT_EQ(timeFactor().Text(), "150%");
    EXPECT_TRUE(cycleLength().hasFocus());
    QTest::keyClicks(&cycleLength(), "5");
    QTest::keyClick(&cycleLength(), Qt::Key_Tab);
    EXPECT_EQ(cycleLength().Text(), "20");
    // There is no setFocus here: the keys reach the transposition only because the previous Tab
    // moved the focus to it.
    QTest::keyClicks(&transpose(), "7");
    w().ClearKeyboardFocus();
    EXPECT_EQ(transpose().Text(), "+7");
}

// Keys.

TEST_F(ParameterFields, ReturnLeavesAndFormatsButEnterDoesNothing) {
    timeFactor().setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&timeFactor(), "150");
    // Enter, the keypad key, is kept inside the field, which keeps the focus and the undecorated
    // "150". Return leaves with no widget focused at all, where Tab hands the focus on.
    QTest::keyClick(&timeFactor(), Qt::Key_Enter);
    EXPECT_TRUE(timeFactor().hasFocus());
    EXPECT_EQ(timeFactor().Text(), "150");
    QTest::keyClick(&timeFactor(), Qt::Key_Return);
    EXPECT_FALSE(timeFactor().hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(timeFactor().Text(), "150%");
}

// restored is the undecorated text the field had when it got the focus, and left is the text once
// the focus goes again. For example, "+5" gets the focus as "5", Escape brings "5" back over
// "-12", and leaving gives "+5".
TEST_F(ParameterFields, EscapeRestoresTheTextTheFieldGotWithTheCaretAtTheEnd) {
    struct Case {
        ui::EditField* field;
        QString displayed, typed, restored, left;
    };
    const Case cases[] = {
        {&timeFactor(), "150%", "75.5", "150", "150%"},
        {&cycleLength(), "500", "12", "500", "500"},
        {&transpose(), "+5", "-12", "5", "+5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayed.toStdString());
        c.field->SetText(c.displayed);
        c.field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(c.field, c.typed);
        ASSERT_EQ(c.field->Text(), c.typed);
        QTest::keyClick(c.field, Qt::Key_Escape);
        EXPECT_EQ(c.field->Text(), c.restored);
        // Escape leaves a bare caret at the end: its position equals the restored text's length,
        // and nothing is selected.
        EXPECT_EQ(c.field->SelStart(), c.restored.size());
        EXPECT_EQ(c.field->SelLength(), 0);
        EXPECT_TRUE(c.field->hasFocus());
        QTest::keyClick(c.field, Qt::Key_Escape);  // as often as pressed
        EXPECT_EQ(c.field->Text(), c.restored);
        w().ClearKeyboardFocus();
        EXPECT_EQ(c.field->Text(), c.left);
    }
}

// Each KeyDown handler returns true when it consumes a key, which means the key is refused. Digits
// and the listed control codes pass all three fields, "." passes only the time factor, and every
// other key, the empty one included, is consumed by all three.
TEST_F(ParameterFields, EveryFieldAcceptsDigitsAndEditingKeysAndConsumesTheRest) {
    // Judged with a bare caret inside each field's text ("15", "15", "-1"):
    // there a point is the time factor's, and a sign after the transpose
    // field's own sign is consumed by its rule.
    struct Case {
        QString key;
        bool time, cycle, transpose;  // consumed?
    };
    // Builds a one-character key from a UTF-16 code unit, for control codes that have no printable
    // literal.
    auto k = [](char16_t c) { return QString(QChar(c)); };
    const Case cases[] = {
        {"1", false, false, false},         {"9", false, false, false},  {k(8), false, false, false},
        {k(9), false, false, false},        {k(127), false, false, false}, {k(28), false, false, false},
        {k(29), false, false, false},       {k(30), false, false, false},  {k(31), false, false, false},
        {".", false, true, true},           {"+", true, true, true},       {"-", true, true, true},
        {"a", true, true, true},            {" ", true, true, true},       {"%", true, true, true},
        {k(3), true, true, true},           {k(1), true, true, true},      {k(4), true, true, true},
        {",", true, true, true},            {QString(), true, true, true}, {"e", true, true, true},
    };
    timeFactor().SetText("15");
    cycleLength().SetText("15");
    transpose().SetText("-1");
    // The caret goes one position in: between "1" and "5" in the first two fields, and just after
    // the "-" in the transposition, so a sign typed there would be a second sign.
    for (ui::EditField* field : {&timeFactor(), &cycleLength(), &transpose()}) field->SetSelStart(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.isEmpty() ? 0 : int(c.key.at(0).unicode()));
        // EditField1 to EditField3 are the time factor, cycle length and transposition, as the
        // fixture's accessors map them.
        EXPECT_EQ(w().EditField1_KeyDown(c.key), c.time);
        EXPECT_EQ(w().EditField2_KeyDown(c.key), c.cycle);
        EXPECT_EQ(w().EditField3_KeyDown(c.key), c.transpose);
    }
}

TEST_F(ParameterFields, APointIsRefusedUnderClassicAndOverASelectionHoldingOne) {
    // Under REVISED the time factor takes decimals.
    typeAndLeave(timeFactor(), "150.5");
    EXPECT_EQ(timeFactor().Text(), "150.5%");

    // With 150.5 wholly selected, "." is still consumed, and the selection
    // stays.
    timeFactor().setFocus(Qt::TabFocusReason);
    ASSERT_EQ(timeFactor().SelLength(), 5);
    // Replacing the selection would remove the old point, yet the key is still consumed, and both
    // the text and the five-character selection are unchanged.
    QTest::keyClick(&timeFactor(), '.');
    EXPECT_EQ(timeFactor().Text(), "150.5");
    EXPECT_EQ(timeFactor().SelLength(), 5);
    w().ClearKeyboardFocus();

    // Under CLASSIC the point is refused, so "150.5" enters as "1505", which is within the range
    // and leaves as "1505%".
    w().Option_Classic.SetValue(true);
    typeAndLeave(timeFactor(), "150.5");
    EXPECT_EQ(timeFactor().Text(), "1505%");
}

TEST_F(ParameterFields, TheTransposeFilterFollowsTheCaret) {
    transpose().SetText("0");
    transpose().setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&transpose(), "12");
    ASSERT_EQ(transpose().SelStart(), 2);
    // Caret at the end of "12": a third digit and either sign are consumed.
    QTest::keyClicks(&transpose(), "3+-");
    EXPECT_EQ(transpose().Text(), "12");
    // Caret at the start: a minus goes in front...
    QTest::keyClick(&transpose(), Qt::Key_Left);
    QTest::keyClick(&transpose(), Qt::Key_Left);
    QTest::keyClick(&transpose(), '-');
    EXPECT_EQ(transpose().Text(), "-12");
    EXPECT_EQ(transpose().SelStart(), 1);
    // ...a second sign anywhere is consumed...
    QTest::keyClick(&transpose(), '+');
    EXPECT_EQ(transpose().Text(), "-12");
    // ...and so is a digit in front of the sign.
    QTest::keyClick(&transpose(), Qt::Key_Left);
    QTest::keyClick(&transpose(), '5');
    EXPECT_EQ(transpose().Text(), "-12");
    // Over a selection every accepted key replaces it: the "-" selected and
    // replaced by "5" gives "512", which leaves as the upper bound.
    QTest::keyClick(&transpose(), Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(transpose().SelLength(), 1);
    // The third digit gets in here because it replaces a selected character, so the text does not
    // grow past its limit.
    QTest::keyClick(&transpose(), '5');
    EXPECT_EQ(transpose().Text(), "512");
    QTest::keyClick(&transpose(), Qt::Key_Return);
    EXPECT_EQ(transpose().Text(), "+24");
}

// Tracing "-12": three Lefts put the caret at 0, Shift+Right selects the "-", and "0" replaces it
// to give "012". That leaves as "+012", which reads as 12. "-30" becomes "030", and 30 clamps to
// "+24". "-00" leaves as "000" because zero gets no "+".
TEST_F(ParameterFields, ADigitOverTheSelectedSignMakesAThirdDigitThatKeepsItsPlus) {
    // The sign typed first makes room for the third character; the digit that
    // replaces it then leaves a full field, and the "+" goes in front of it.
    struct Case {
        QString typed, after, lamps;
        // The expected value of platform::TextToNumber on the text left in the field, so a leading
        // zero or "+" must not change the number read.
        double semitones;
    };
    const Case cases[] = {
        {"-12", "+012", "- shift preview save", 12},
        {"-05", "+005", "- shift preview save", 5},
        {"-30", "+24", "- shift preview save", 24},
        {"-00", "000", "- shift preview save", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        transpose().SetText("0");
        transpose().setFocus(Qt::TabFocusReason);
        QTest::keyClicks(&transpose(), c.typed);
        for (int i = 0; i < 3; ++i) QTest::keyClick(&transpose(), Qt::Key_Left);
        QTest::keyClick(&transpose(), Qt::Key_Right, Qt::ShiftModifier);
        ASSERT_EQ(transpose().selectedText(), "-");
        QTest::keyClick(&transpose(), '0');
        QTest::keyClick(&transpose(), Qt::Key_Return);
        EXPECT_EQ(transpose().Text(), c.after);
        EXPECT_EQ(platform::TextToNumber(transpose().Text()), c.semitones);
        // lamps() lists stretch, shift, preview and save; here the stretch lamp is expected dark
        // and the other three lit.
        EXPECT_EQ(lamps(), c.lamps);
        // Back in the field, the text is the one typed.
        transpose().setFocus(Qt::TabFocusReason);
        EXPECT_EQ(transpose().Text(), c.after.startsWith('+') ? c.after.mid(1) : c.after);
        w().ClearKeyboardFocus();
    }
}

// Each case wraps the field's TextChange handler to record the text at every call, then runs its
// action. Repeated entries, such as "150.25" twice or "-5" twice after an Escape with nothing
// typed, show that setting an unchanged text still raises the event.
TEST_F(ParameterFields, EveryTextTheHandlersSetReachesTheLampsEvenWhenItStaysTheSame) {
    struct Case {
        const char* name;
        ui::EditField* field;
        QString start;
        std::function<void()> act;
        QStringList texts;  // each text the field's change event saw, in order
    };
    const Case cases[] = {
        {"two decimals, cut to two on leaving", &timeFactor(), "100%",
         [this] { typeAndLeave(timeFactor(), "150.25"); },
         {"100", "1", "15", "150", "150.", "150.2", "150.25", "150.25", "150.25%"}},
        {"reset at the default", &timeFactor(), "100%", [this] { w().Button_ResetTimeFactor_Action(); },
         {"100", "100", "100%"}},
        {"escape with nothing typed", &transpose(), "-5",
         [this] {
             transpose().setFocus(Qt::TabFocusReason);
             QTest::keyClick(&transpose(), Qt::Key_Escape);
         },
         {"-5", "-5"}},
        {"reset of the transposition at the default", &transpose(), "0",
         [this] { w().Button_ResetTranspose_Action(); }, {"0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.field->SetText(c.start);
        QStringList texts;
        // Copied so the wrapper can pass each change on to the window's own handler, which keeps
        // the lamps reacting, and so the handler can be put back afterwards.
        const std::function<void()> handler = c.field->TextChange;
        c.field->TextChange = [&, field = c.field] {
            texts << field->Text();
            handler();
        };
        c.act();
        // Put back before the iteration ends, because the wrapper captures texts, a loop-local, by
        // reference and would dangle afterwards. This also keeps the later ClearKeyboardFocus out
        // of the record.
        c.field->TextChange = handler;
        w().ClearKeyboardFocus();
        EXPECT_EQ(texts, c.texts);
    }
}

// Each case selects part of "150.25", presses one clipboard key and leaves with Return.
// Shift+Delete deletes like Delete without cutting: at caret 5 it gives "150.2%", over "150." it
// leaves "25", exactly the lower bound, and over everything the empty field falls back to "100%".
TEST_F(ParameterFields, ClipboardKeysNeitherCutNorCopyNorPasteAndCommandCStillChoosesClassic) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int selStart, selLength;  // in "150.25", where the keys are typed
        QString after;            // the text once the field is left
    };
    const Case cases[] = {
        {"Shift+Delete at a bare caret", Qt::Key_Delete, Qt::ShiftModifier, 5, 0, "150.2%"},
        {"Shift+Delete over a selection", Qt::Key_Delete, Qt::ShiftModifier, 0, 4, "25%"},
        {"Shift+Delete over the whole text", Qt::Key_Delete, Qt::ShiftModifier, 0, 6, "100%"},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, 0, 6, "150.25%"},
        {"Command-V", Qt::Key_V, Qt::ControlModifier, 0, 6, "150.25%"},
        {"Command-X", Qt::Key_X, Qt::ControlModifier, 0, 6, "150.25%"},
        {"Command-Insert", Qt::Key_Insert, Qt::ControlModifier, 0, 6, "150.25%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard is seeded with "75" and checked after each case: a cut or copy would
        // overwrite it, and a paste would have put "75" into the field.
        QApplication::clipboard()->setText("75");
        timeFactor().SetText("150.25%");
        timeFactor().setFocus(Qt::TabFocusReason);
        // Set after setFocus, because getting the focus selects the whole text and would replace
        // any selection made before.
        timeFactor().SetSelStart(c.selStart);
        timeFactor().SetSelLength(c.selLength);
        QTest::keyClick(&timeFactor(), c.key, c.modifiers);
        EXPECT_TRUE(timeFactor().hasFocus());
        QTest::keyClick(&timeFactor(), Qt::Key_Return);
        EXPECT_EQ(timeFactor().Text(), c.after);
        EXPECT_EQ(QApplication::clipboard()->text(), "75");
    }
    // Command-C is the window's shortcut for CLASSIC, which drops the
    // decimals and leaves the field; the clipboard is left alone.
    timeFactor().SetText("150.25%");
    timeFactor().setFocus(Qt::TabFocusReason);
    // On macOS, Qt reports the Command key as ControlModifier.
    QTest::keyClick(&timeFactor(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(w().Option_Classic.Value());
    EXPECT_FALSE(timeFactor().hasFocus());
    EXPECT_EQ(timeFactor().Text(), "150%");
    EXPECT_EQ(QApplication::clipboard()->text(), "75");
}

TEST_F(ParameterFields, BackspaceAndDeleteEditAsUsual) {
    timeFactor().SetText("150.25%");
    timeFactor().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&timeFactor(), Qt::Key_End);  // consumed: End types no number
    EXPECT_EQ(timeFactor().SelLength(), 6);
    // Right collapses the full selection to a caret at the end. Backspace then removes the last
    // "5" to give "150.2", two Lefts put the caret just before the point, and Delete removes the
    // point, giving "1502".
    QTest::keyClick(&timeFactor(), Qt::Key_Right);
    QTest::keyClick(&timeFactor(), Qt::Key_Backspace);
    QTest::keyClick(&timeFactor(), Qt::Key_Left);
    QTest::keyClick(&timeFactor(), Qt::Key_Left);
    QTest::keyClick(&timeFactor(), Qt::Key_Delete);
    EXPECT_EQ(timeFactor().Text(), "1502");
    QTest::keyClick(&timeFactor(), Qt::Key_Return);
    EXPECT_EQ(timeFactor().Text(), "1502%");
}

}  // namespace
