// The window as built: every control against its row of the design.
#include "playback/Playback.h"
#include "support/WindowTest.h"
#include "ui/Controls/ControlWidget.h"

#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace {

// One kind per ui control class. isKind maps each kind to its class with a dynamic_cast.
enum class Kind { Rectangle, StaticText, EditField, Canvas, PushButton, Line, GroupBox, RadioButton };

// One control as the design gives it: its kind, its parent, its place, its starting state, its
// font and its texts.
struct Row {
    const char* name;
    Kind kind;
    const char* parent;  // "Window1" for the window itself
    QRect place;         // in the window's content coordinates
    bool enabled;
    int size;            // font size, 0 for none
    bool bold;
    // The expected Control::Text, with line breaks written as '\r'.
    QString text;
    // The expected help tag; empty for controls that have none.
    QString helpTag;
};

// The information panel's six labels, separated by '\r' with none after the last, so splitting on
// '\r' gives exactly six lines.
const QString kInfo = "File Name:\rFormat:\rBit Resolution:\rSample Rate:\rChannels:\rDuration:";

// The visible controls in creation order (timers and threads are checked
// apart). Lines are given by their bounding boxes.
const Row kRows[] = {
    {"Rectangle1", Kind::Rectangle, "Window1", {20, 48, 264, 92}, true, 0, false, "", ""},
    {"StaticText4", Kind::StaticText, "Rectangle1", {24, 51, 259, 88}, false, 10, true, kInfo, ""},
    {"EditField1", Kind::EditField, "Window1", {20, 243, 80, 18}, false, 16, true, "",
     "TIME FACTOR [Range = 25 to 2000 percent]"},
    {"EditField2", Kind::EditField, "Window1", {112, 243, 80, 18}, false, 16, true, "",
     "CYCLE LENGTH [Range = 20 to 2000 samples]"},
    {"EditField3", Kind::EditField, "Window1", {204, 243, 80, 18}, false, 16, true, "",
     "TRANSPOSE [Range = -24 to +24 semitones]"},
    {"StaticText1", Kind::StaticText, "Window1", {20, 231, 80, 12}, true, 9, false, "TIME FACTOR", ""},
    {"StaticText2", Kind::StaticText, "Window1", {112, 231, 80, 12}, true, 9, false, "CYCLE LENGTH", ""},
    {"StaticText3", Kind::StaticText, "Window1", {204, 231, 80, 12}, true, 9, false, "TRANSPOSE", ""},
    {"Text_Vemtrix", Kind::StaticText, "Window1", {20, 385, 264, 25}, true, 23, false, "VEMTRIX v2.3", ""},
    {"Picture_BroltSampler", Kind::Canvas, "Window1", {47, 414, 210, 38}, true, 0, false, "", "About Vemtrix..."},
    {"Rectangle2", Kind::Rectangle, "Window1", {69, 269, 51, 22}, false, 0, false, "", ""},
    {"StaticText8", Kind::StaticText, "Rectangle2", {69, 279, 51, 12}, true, 9, false, "STRETCH", ""},
    {"StaticText7", Kind::StaticText, "Rectangle2", {69, 270, 51, 12}, true, 9, false, "TIME", ""},
    {"Rectangle3", Kind::Rectangle, "Window1", {184, 269, 51, 22}, false, 0, false, "", ""},
    {"StaticText9", Kind::StaticText, "Rectangle3", {184, 279, 51, 12}, true, 9, false, "SHIFT", ""},
    {"StaticText10", Kind::StaticText, "Rectangle3", {184, 270, 51, 12}, true, 9, false, "PITCH", ""},
    {"Button_ResetTimeFactor", Kind::PushButton, "Window1", {26, 269, 22, 22}, false, 9, false, "^",
     "Reset TIME FACTOR to default value"},
    {"Button_ResetCycleLength", Kind::PushButton, "Window1", {141, 269, 22, 22}, false, 9, false, "^",
     "Reset CYCLE LENGTH to default value"},
    {"Button_ResetTranspose", Kind::PushButton, "Window1", {256, 269, 22, 22}, false, 9, false, "^",
     "Reset TRANSPOSE to default value"},
    {"Line1", Kind::Line, "Window1", {59, 261, 1, 19}, true, 0, false, "", ""},
    {"Line2", Kind::Line, "Window1", {244, 261, 1, 19}, true, 0, false, "", ""},
    {"Line3", Kind::Line, "Window1", {60, 279, 9, 1}, true, 0, false, "", ""},
    {"Line5", Kind::Line, "Window1", {120, 279, 9, 1}, true, 0, false, "", ""},
    {"Line7", Kind::Line, "Window1", {129, 261, 1, 19}, true, 0, false, "", ""},
    {"Line8", Kind::Line, "Window1", {174, 261, 1, 19}, true, 0, false, "", ""},
    {"Button_Play", Kind::PushButton, "Window1", {20, 310, 61, 24}, false, 11, false, "PLAY", "Play opened file"},
    {"Button_Stop", Kind::PushButton, "Window1", {88, 310, 61, 24}, false, 11, false, "STOP", "Stop playing"},
    {"Button_Preview", Kind::PushButton, "Window1", {20, 341, 129, 32}, false, 11, false, "PREVIEW",
     "Preview processed sound"},
    {"Button_Save", Kind::PushButton, "Window1", {156, 341, 128, 32}, false, 11, false, "SAVE FILE...",
     "Save processed sound to new file"},
    {"Button_Open", Kind::PushButton, "Window1", {20, 14, 264, 22}, true, 11, false, "OPEN WAVE/AIFF FILE...",
     "Open WAVE or AIFF sound file for processing"},
    {"Button_Loop", Kind::PushButton, "Window1", {156, 310, 128, 24}, false, 11, false, "LOOP OFF",
     "Toggle playback looping on/off"},
    {"Line6", Kind::Line, "Window1", {175, 279, 9, 1}, true, 0, false, "", ""},
    {"Line4", Kind::Line, "Window1", {235, 279, 9, 1}, true, 0, false, "", ""},
    {"GroupBox1", Kind::GroupBox, "Window1", {20, 163, 263, 57}, true, 9, false, "", ""},
    {"Option_Revised", Kind::RadioButton, "GroupBox1", {52, 172, 198, 20}, false, 11, false,
     " BROLT Q-SERIES CYCLIC (REVISED)",
     "REVISED ALGORITHM improves on the classic algorithm with better timing and a fuller sound"},
    {"Option_Classic", Kind::RadioButton, "GroupBox1", {52, 191, 198, 20}, false, 11, false,
     " BROLT Q-SERIES CYCLIC (CLASSIC)",
     "CLASSIC ALGORITHM simulates the cyclic time stretch of Q41/Q42/Q43/Q44 series Brolt samplers"},
    {"StaticText11", Kind::StaticText, "Window1", {111, 150, 80, 12}, true, 9, false, "ALGORITHM", ""},
};

// A widget counts as the given kind when it casts to that ui class. The return after the switch
// covers a value outside the enumerators.
bool isKind(QWidget* widget, Kind kind) {
    switch (kind) {
        case Kind::Rectangle: return dynamic_cast<ui::Rectangle*>(widget) != nullptr;
        case Kind::StaticText: return dynamic_cast<ui::StaticText*>(widget) != nullptr;
        case Kind::EditField: return dynamic_cast<ui::EditField*>(widget) != nullptr;
        case Kind::Canvas: return dynamic_cast<ui::Canvas*>(widget) != nullptr;
        case Kind::PushButton: return dynamic_cast<ui::PushButton*>(widget) != nullptr;
        case Kind::Line: return dynamic_cast<ui::Line*>(widget) != nullptr;
        case Kind::GroupBox: return dynamic_cast<ui::GroupBox*>(widget) != nullptr;
        case Kind::RadioButton: return dynamic_cast<ui::RadioButton*>(widget) != nullptr;
    }
    return false;
}

// The names of the children of parent that are controls, in Qt's child order,
// which is the order in which they were given that parent.
QStringList controlChildren(QWidget& parent) {
    QStringList names;
    // Only children that are Controls count, so any other QObject children are left out of the
    // comparison.
    for (QObject* child : parent.children()) {
        if (dynamic_cast<Control*>(child) != nullptr) names << child->objectName();
    }
    return names;
}

// kRows filtered by parent, in table order. Comparing this list with controlChildren checks
// creation order within each parent.
QStringList rowsWithParent(const char* parent) {
    QStringList names;
    for (const Row& row : kRows)
        if (QString(row.parent) == parent) names << row.name;
    return names;
}

}  // namespace

using Window1Controls = WindowTest;

// Minimum, maximum and current size are all 304 by 472, so the window cannot be resized. There is
// no maximise hint.
TEST_F(Window1Controls, WindowIsTheFixedSizeVemtrixWindowWithCloseAndMinimiseOnly) {
    EXPECT_EQ(w().windowTitle(), "Vemtrix");
    EXPECT_EQ(w().size(), QSize(304, 472));
    EXPECT_EQ(w().minimumSize(), QSize(304, 472));
    EXPECT_EQ(w().maximumSize(), QSize(304, 472));
    const Qt::WindowFlags flags = w().windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w().isVisible());
    // MainWindow() must hand back this same window, seen through its MainWindowControls base.
    EXPECT_EQ(&MainWindow(), static_cast<MainWindowControls*>(&w()));
}

TEST_F(Window1Controls, EveryControlHasItsKindParentPlaceStateTextsAndHelpTag) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // findChild searches the whole tree, so controls nested in Rectangle1, the lamps and
        // GroupBox1 are found by name.
        auto* widget = w().findChild<QWidget*>(row.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(isKind(widget, row.kind));
        // The window's own object name is Window1, which is why that name stands for the window in
        // the parent column.
        EXPECT_EQ(widget->parentWidget()->objectName(), row.parent);
        // mapTo turns each control's origin into window coordinates, whatever its parent.
        // StaticText4 sits at 4,3 inside Rectangle1, which sits at 20,48, so the comparison sees
        // 24,51.
        EXPECT_EQ(QRect(widget->mapTo(&w(), QPoint(0, 0)), widget->size()), row.place);
        EXPECT_TRUE(widget->isVisible());
        auto* control = dynamic_cast<Control*>(widget);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Enabled(), row.enabled);
        EXPECT_EQ(control->Text(), row.text);
        EXPECT_EQ(control->HelpTag(), row.helpTag);
        // A size of 0 marks controls without a font of their own, such as rectangles, lines and
        // the canvas; the font checks are skipped for them.
        if (row.size > 0) {
            // One design point to the pixel, the platform's system font.
            EXPECT_EQ(widget->font().pixelSize(), row.size);
            EXPECT_EQ(widget->font().bold(), row.bold);
            EXPECT_FALSE(widget->font().italic());
            EXPECT_FALSE(widget->font().underline());
            EXPECT_EQ(widget->font().family(), QApplication::font().family());
        }
    }
}

TEST_F(Window1Controls, ControlsAreCreatedInTheirOrderWithinEachParent) {
    for (const char* parent : {"Window1", "Rectangle1", "Rectangle2", "Rectangle3", "GroupBox1"}) {
        SCOPED_TRACE(parent);
        // The window is not one of its own children, so it is taken directly and not looked up by
        // name.
        QWidget* widget = QString(parent) == "Window1" ? &w() : w().findChild<QWidget*>(parent);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(controlChildren(*widget), rowsWithParent(parent));
    }
}

TEST_F(Window1Controls, TimersStartOffAndTheDragTimersTickEvery23Milliseconds) {
    struct TimerRow {
        platform::Timer* timer;
        const char* name;
        int period;
    };
    // Timer1 and Timer2 have no period set, while each of the three drag timers ticks every 23
    // milliseconds. All five start switched off.
    const TimerRow timers[] = {{&w().Timer1(), "Timer1", 0},
                               {&w().Timer2(), "Timer2", 0},
                               {&w().Timer_MouseY1, "Timer_MouseY1", 23},
                               {&w().Timer_MouseY2, "Timer_MouseY2", 23},
                               {&w().Timer_MouseY3, "Timer_MouseY3", 23}};
    for (const TimerRow& row : timers) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.timer->objectName(), row.name);
        EXPECT_EQ(row.timer->Mode(), platform::Timer::kModeOff);
        EXPECT_EQ(row.timer->Period(), row.period);
    }
}

TEST_F(Window1Controls, NoWorkerThreadRunsAtStart) {
    for (platform::CooperativeThread* thread : {&w().Thread_Preview, &w().Thread_Save, &w().Thread_Open}) {
        SCOPED_TRACE(thread->objectName().toStdString());
        EXPECT_FALSE(thread->IsRunning());
    }
    // Only Thread_Open's name is checked explicitly; the other names serve the trace above.
    EXPECT_EQ(w().Thread_Open.objectName(), "Thread_Open");
}

TEST_F(Window1Controls, FieldsRefuseCharactersBeyondTheirLimits) {
    // The transpose field's key filter takes a third character only after a
    // sign, so it is typed with one.
    struct LimitRow {
        ui::EditField* field;
        int limit;
        QString typed;
    };
    // Each field is given more characters than it allows and keeps only the first Limit of them:
    // 12345678 for the time factor field, 1234 for the cycle length field and -12 for the
    // transpose field.
    for (const LimitRow& row : {LimitRow{&w().EditField1(), 8, "123456789"},
                                LimitRow{&w().EditField2(), 4, "123456789"},
                                LimitRow{&w().EditField3(), 3, "-123456789"}}) {
        SCOPED_TRACE(row.field->objectName().toStdString());
        EXPECT_EQ(row.field->Limit(), row.limit);
        // All three fields start disabled, and a disabled widget takes neither the focus nor typed
        // keys, so each is enabled and focused before typing.
        row.field->setEnabled(true);
        row.field->setFocus();
        QTest::keyClicks(row.field, row.typed);
        EXPECT_EQ(row.field->text(), row.typed.left(row.limit));
    }
}

TEST_F(Window1Controls, OnlyTheThreeFieldsTakeTheFocusAndTabGoesRoundThem) {
    for (QWidget* widget : w().findChildren<QWidget*>()) {
        if (dynamic_cast<Control*>(widget) == nullptr) continue;
        SCOPED_TRACE(widget->objectName().toStdString());
        const bool field = dynamic_cast<ui::EditField*>(widget) != nullptr;
        // Any control other than the three fields must have the NoFocus policy, and each field
        // must have some other policy.
        EXPECT_EQ(widget->focusPolicy() != Qt::NoFocus, field);
    }
    // Enabled first, since disabled fields are skipped by the focus chain.
    for (ui::EditField* field : {&w().EditField1(), &w().EditField2(), &w().EditField3()}) field->setEnabled(true);
    w().EditField1().setFocus();
    QStringList order{QApplication::focusWidget()->objectName()};
    // Three Tabs from EditField1 visit the other two fields and wrap back to the first.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order, QStringList({"EditField1", "EditField2", "EditField3", "EditField1"}));
}

TEST_F(Window1Controls, ColoursOfPanelsFieldsAndTexts) {
    EXPECT_EQ(w().Rectangle1.FillColor, ui::kDarkBlue);
    EXPECT_EQ(w().Rectangle1.BorderWidth, 1);
    EXPECT_EQ(w().Rectangle2.FillColor, ui::kDarkBlue);
    EXPECT_EQ(w().Rectangle2.BorderWidth, 0);
    EXPECT_EQ(w().Rectangle3.BorderWidth, 0);
    EXPECT_EQ(w().StaticText4().palette().color(QPalette::Active, QPalette::WindowText), ui::kLightBlue);
    EXPECT_EQ(w().StaticText8.palette().color(QPalette::Active, QPalette::WindowText), ui::kLightBlue);
    EXPECT_EQ(w().StaticText1.palette().color(QPalette::Active, QPalette::WindowText), ui::kBlack);
    EXPECT_EQ(w().EditField1().palette().color(QPalette::Active, QPalette::Base), ui::kDarkBlue);
    EXPECT_EQ(w().EditField1().palette().color(QPalette::Active, QPalette::Text), ui::kLightBlue);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        EXPECT_EQ(w().Button_Open().palette().color(group, QPalette::ButtonText), ui::kBlack);
    // The panel's text is anchored to the top left. The fields are centred and frameless over
    // their dark blue base.
    EXPECT_EQ(w().StaticText4().alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(w().EditField1().alignment(), Qt::AlignCenter);
    EXPECT_FALSE(w().EditField1().hasFrame());
}

namespace {
// The darkest grey inside a push button as drawn, its bevel left out: the
// darkest pixel of its caption.
int darkestCaptionGrey(QWidget& button) {
    // grab renders the button as it would be drawn on screen.
    const QImage image = button.grab().toImage();
    // The button's logical rectangle is shrunk by 4 on every side to leave out its bevel. On a 22
    // by 22 button that leaves 4 to 17 in each direction.
    const QRect inside = QRect(QPoint(0, 0), image.deviceIndependentSize().toSize()).adjusted(4, 4, -4, -4);
    // The image may hold more pixels than logical units. With a ratio of 2, the 4 to 17 range
    // above is read from pixels 8 to 34.
    const qreal scale = image.devicePixelRatio();
    // Starts at white. qGray of each pixel can only lower the value, so the result is the darkest
    // grey found.
    int darkest = 255;
    for (int y = int(inside.top() * scale); y <= int(inside.bottom() * scale); ++y)
        for (int x = int(inside.left() * scale); x <= int(inside.right() * scale); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}
}  // namespace

TEST_F(Window1Controls, DisabledPushButtonsDrawTheirCaptionsInThePlatformsDisabledColour) {
    const QColor disabledText = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    // If the platform's disabled caption colour were black, enabled and disabled buttons would
    // look alike and the comparisons below would mean nothing.
    ASSERT_NE(disabledText, ui::kBlack);
    const int openGrey = darkestCaptionGrey(w().Button_Open());
    EXPECT_LT(openGrey, 64);  // an enabled caption is black
    for (ui::PushButton* button :
         {&w().Button_ResetTimeFactor, &w().Button_ResetCycleLength, &w().Button_ResetTranspose, &w().Button_Play(),
          &w().Button_Stop(), &w().Button_Preview(), &w().Button_Save(), &w().Button_Loop()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Each button keeps the platform's colour for disabled captions but draws in black when
        // active or inactive, just like Open.
        EXPECT_EQ(button->palette().color(QPalette::Disabled, QPalette::ButtonText), disabledText);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            EXPECT_EQ(button->palette().color(group, QPalette::ButtonText), ui::kBlack);
        // As the window starts, every one of them is off and looks it; turned
        // on, it looks like Open; turned off again, it fades again.
        ASSERT_FALSE(button->Enabled());
        const int atStart = darkestCaptionGrey(*button);
        button->SetEnabled(true);
        const int enabled = darkestCaptionGrey(*button);
        button->SetEnabled(false);
        const int disabledAgain = darkestCaptionGrey(*button);
        // A disabled caption must be at least 60 greys lighter than Open's, and at least 60
        // lighter than its own enabled drawing. Disabling it again must give exactly the grey it
        // started with.
        EXPECT_GT(atStart, openGrey + 60);
        EXPECT_LT(enabled, 100);  // the thin "^" is black only in its middle
        EXPECT_GT(atStart, enabled + 60);
        EXPECT_EQ(disabledAgain, atStart);
    }
}

TEST_F(Window1Controls, InitialStateOfOptionsLampsAndWindowProperties) {
    EXPECT_TRUE(w().Option_Revised().Value());
    EXPECT_FALSE(w().Option_Classic.Value());
    EXPECT_FALSE(w().Rectangle2.Enabled());
    EXPECT_FALSE(w().Rectangle3.Enabled());
    // The lamp captions count as enabled, inside their dark lamps.
    EXPECT_TRUE(w().StaticText7.Enabled());
    // The caption reports itself enabled, yet as a widget it is disabled, because Qt disables
    // every child of the disabled lamp rectangle around it.
    EXPECT_FALSE(w().StaticText7.isEnabled());
    // The window's sound card flag follows whether any playback device exists.
    EXPECT_EQ(w().Soundcard(), playback::DeviceCount() != 0);
    EXPECT_EQ(w().DefTimeFactor, "100");
    EXPECT_EQ(w().DefCycleLength, "1000");
    EXPECT_EQ(w().DefTranspose, "0");
    EXPECT_TRUE(w().UndoTimeFactor.isEmpty());
    EXPECT_TRUE(w().UndoCycleLength.isEmpty());
    EXPECT_TRUE(w().UndoTranspose.isEmpty());
    EXPECT_EQ(w().MouseY, 0);
    EXPECT_EQ(w().LastMouseY, 0);
    // The test programs have no resources folder two levels above them: the
    // canvas is empty.
    EXPECT_TRUE(w().Picture_BroltSampler.Backdrop().isNull());
}

TEST_F(Window1Controls, InformationPanelShowsItsLabelsOnSixLines) {
    // Text keeps the '\r' breaks: six lines and no trailing break.
    EXPECT_EQ(w().StaticText4().Text().split('\r').size(), 6);
    EXPECT_FALSE(w().StaticText4().Text().endsWith('\r'));
    // The label's displayed text has '\n' in place of each '\r'.
    EXPECT_EQ(w().StaticText4().text(), "File Name:\nFormat:\nBit Resolution:\nSample Rate:\nChannels:\nDuration:");
}

TEST_F(Window1Controls, ScreenshotsOfTheWindowAreSavedInTheBuildFolder) {
    // build/window.png as the window starts, and build/window-ready.png as it
    // looks with a sound loaded, both lamps lit and a field being edited: for
    // anyone who wants to look at the window. Under Xvfb with
    // QT_QPA_PLATFORM=xcb they show the real platform's drawing.
    const QDir build(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(".."));
    const QPixmap start = w().grab();
    ASSERT_FALSE(start.isNull());
    // The logical size of the shot matches the window at any device pixel ratio.
    EXPECT_EQ(start.deviceIndependentSize().toSize(), QSize(304, 472));
    EXPECT_TRUE(start.save(build.filePath("window.png"), "PNG"));

    // Every control that starts disabled is turned on, so the second shot shows them as they look
    // in use.
    for (Control* control : std::initializer_list<Control*>{
             &w().Rectangle1, &w().StaticText4(), &w().EditField1(), &w().EditField2(), &w().EditField3(),
             &w().Rectangle2, &w().Rectangle3, &w().Button_ResetTimeFactor, &w().Button_ResetCycleLength,
             &w().Button_ResetTranspose, &w().Button_Play(), &w().Button_Loop(), &w().Button_Preview(),
             &w().Button_Save(), &w().Option_Revised(), &w().Option_Classic})
        control->SetEnabled(true);
    w().StaticText4().SetText("File Name: voice.wav\rFormat: WAVE\rBit Resolution: 16 bits\rSample Rate: 44.1 kHz\r"
                              "Channels: 2\rDuration: 0:03.250");
    w().EditField1().SetText("150%");
    w().EditField2().SetText("1000");
    w().EditField3().SetText("+5");
    // Focusing the cycle length field makes the shot show a field being edited.
    w().EditField2().setFocus();
    const QPixmap ready = w().grab();
    EXPECT_TRUE(ready.save(build.filePath("window-ready.png"), "PNG"));
}
