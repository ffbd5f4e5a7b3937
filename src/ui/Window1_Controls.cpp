// The control table: every control of the window, created in its order with
// its position, look, texts, help tag and initial state, and then bound to its
// handlers in the order of its events.
#include "platform/CooperativeThread.h"
#include "shared/RoutineNames.h"
#include "ui/Picture.h"
#include "ui/Window1.h"

#include <type_traits>

namespace {

using namespace ui;

// The hook of an event: runs the window's handler so that no error leaves it
// into Qt, as the routine `routine` of the error report. A handler that
// answers True or False answers False after an error.
template <typename R, typename... A>
std::function<R(A...)> hook(Window1* window, const QString& routine, R (Window1::*handler)(A...)) {
    return [window, routine, handler](A... arguments) -> R {
        if constexpr (std::is_void_v<R>) {
            platform::Guarded(routine, [&] { (window->*handler)(arguments...); });
        } else {
            R answer{};
            platform::Guarded(routine, [&] { answer = (window->*handler)(arguments...); });
            return answer;
        }
    };
}

// A timer's action, as the routine `routine`; the timer guards it.
std::function<void()> timerAction(Window1* window, const QString& routine, void (Window1::*handler)()) {
    return [window, routine, handler] { platform::InRoutine(routine, [&] { (window->*handler)(); }); };
}

const QString kInformationLabels =
    QStringLiteral("File Name:\rFormat:\rBit Resolution:\rSample Rate:\rChannels:\rDuration:");

// Common to every control that shows on the window: its name, its parent,
// its position in the window's content coordinates, and its enabled state.
void make(QWidget& control, const char* name, QWidget& parent, QWidget& window, QRect place, bool enabled) {
    control.setObjectName(name);
    control.setParent(&parent);
    PlaceInWindow(control, window, place.x(), place.y(), place.width(), place.height());
    control.setEnabled(enabled);
    control.show();
}

void makeText(StaticText& text, const char* name, QWidget& parent, QWidget& window, QRect place, bool enabled,
              int points, bool bold, Qt::Alignment alignment, const QColor& colour, const QString& caption) {
    text.setFont(SystemFont(points, bold));
    make(text, name, parent, window, place, enabled);
    text.setAlignment(alignment);
    text.SetTextColour(colour);
    text.SetText(caption);
}

void makeField(EditField& field, const char* name, QWidget& window, QRect place, int limit, const QString& tag) {
    field.setFont(SystemFont(16, true));
    make(field, name, window, window, place, false);
    field.SetLimit(limit);
    field.SetHelpTag(tag);
}

void makeButton(PushButton& button, const char* name, QWidget& window, QRect place, bool enabled, int points,
                const QString& caption, const QString& tag) {
    button.setFont(SystemFont(points));
    make(button, name, window, window, place, enabled);
    button.SetText(caption);
    button.SetHelpTag(tag);
}

void makeLamp(Rectangle& lamp, const char* name, QWidget& window, QRect place) {
    make(lamp, name, window, window, place, false);
    lamp.FillColor = kDarkBlue;
    lamp.BorderWidth = 0;
}

void makeLine(Line& line, const char* name, QWidget& window, int x1, int y1, int x2, int y2) {
    line.setObjectName(name);
    line.setParent(&window);
    line.SetEnds(window, x1, y1, x2, y2);
    line.show();
}

void makeOption(RadioButton& option, const char* name, QWidget& group, QWidget& window, QRect place,
                bool selected, const QString& caption, const QString& tag) {
    option.setFont(SystemFont(11));
    make(option, name, group, window, place, false);
    option.SetText(caption);
    option.SetHelpTag(tag);
    option.SetValue(selected);
}

void makeTimer(platform::Timer& timer, const char* name, int period) {
    timer.setObjectName(name);
    timer.SetMode(platform::Timer::kModeOff);
    timer.SetPeriod(period);
}

}  // namespace

void Window1::CreateControls0() {
    Window1& w = *this;
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;

    // 1, 2: the file-information panel. Event_Open gives its border the
    // platform's bevel colours.
    make(Rectangle1, "Rectangle1", w, w, {20, 48, 264, 92}, true);
    Rectangle1.FillColor = kDarkBlue;
    Rectangle1.BorderWidth = 1;
    makeText(staticText4_, "StaticText4", Rectangle1, w, {24, 51, 259, 88}, false, 10, true,
             Qt::AlignLeft | Qt::AlignTop, kLightBlue, kInformationLabels);

    // 3 to 5: the parameter fields.
    makeField(editField1_, "EditField1", w, {20, 243, 80, 18}, 8, "TIME FACTOR [Range = 25 to 2000 percent]");
    makeField(editField2_, "EditField2", w, {112, 243, 80, 18}, 4, "CYCLE LENGTH [Range = 20 to 2000 samples]");
    makeField(editField3_, "EditField3", w, {204, 243, 80, 18}, 3, "TRANSPOSE [Range = -24 to +24 semitones]");

    // 6 to 10: captions, the product name and the picture.
    makeText(StaticText1, "StaticText1", w, w, {20, 231, 80, 12}, true, 9, false, centred, kBlack, "TIME FACTOR");
    makeText(StaticText2, "StaticText2", w, w, {112, 231, 80, 12}, true, 9, false, centred, kBlack, "CYCLE LENGTH");
    makeText(StaticText3, "StaticText3", w, w, {204, 231, 80, 12}, true, 9, false, centred, kBlack, "TRANSPOSE");
    makeText(Text_Vemtrix, "Text_Vemtrix", w, w, {20, 385, 264, 25}, true, 23, false, centred, kBlack,
             "VEMTRIX v2.3");
    make(Picture_BroltSampler, "Picture_BroltSampler", w, w, {47, 414, 210, 38}, true);
    Picture_BroltSampler.SetBackdrop(q44x_small());
    Picture_BroltSampler.SetHelpTag("About Vemtrix...");

    // 11 to 16: the two lamps with their captions, dark until a parameter
    // moves away from its default.
    makeLamp(Rectangle2, "Rectangle2", w, {69, 269, 51, 22});
    makeText(StaticText8, "StaticText8", Rectangle2, w, {69, 279, 51, 12}, true, 9, false, centred, kLightBlue,
             "STRETCH");
    makeText(StaticText7, "StaticText7", Rectangle2, w, {69, 270, 51, 12}, true, 9, false, centred, kLightBlue, "TIME");
    makeLamp(Rectangle3, "Rectangle3", w, {184, 269, 51, 22});
    makeText(StaticText9, "StaticText9", Rectangle3, w, {184, 279, 51, 12}, true, 9, false, centred, kLightBlue,
             "SHIFT");
    makeText(StaticText10, "StaticText10", Rectangle3, w, {184, 270, 51, 12}, true, 9, false, centred, kLightBlue,
             "PITCH");

    // 17 to 19: the reset buttons.
    makeButton(Button_ResetTimeFactor, "Button_ResetTimeFactor", w, {26, 269, 22, 22}, false, 9, "^",
               "Reset TIME FACTOR to default value");
    makeButton(Button_ResetCycleLength, "Button_ResetCycleLength", w, {141, 269, 22, 22}, false, 9, "^",
               "Reset CYCLE LENGTH to default value");
    makeButton(Button_ResetTranspose, "Button_ResetTranspose", w, {256, 269, 22, 22}, false, 9, "^",
               "Reset TRANSPOSE to default value");

    // 20 to 25: connector lines from the fields to the lamps.
    makeLine(Line1, "Line1", w, 59, 261, 59, 279);
    makeLine(Line2, "Line2", w, 244, 261, 244, 279);
    makeLine(Line3, "Line3", w, 60, 279, 68, 279);
    makeLine(Line5, "Line5", w, 120, 279, 128, 279);
    makeLine(Line7, "Line7", w, 129, 261, 129, 279);
    makeLine(Line8, "Line8", w, 174, 261, 174, 279);

    // 26 to 30: the command buttons.
    makeButton(button_Play_, "Button_Play", w, {20, 310, 61, 24}, false, 11, "PLAY", "Play opened file");
    makeButton(button_Stop_, "Button_Stop", w, {88, 310, 61, 24}, false, 11, "STOP", "Stop playing");
    makeButton(button_Preview_, "Button_Preview", w, {20, 341, 129, 32}, false, 11, "PREVIEW",
               "Preview processed sound");
    makeButton(button_Save_, "Button_Save", w, {156, 341, 128, 32}, false, 11, "SAVE FILE...",
               "Save processed sound to new file");
    makeButton(button_Open_, "Button_Open", w, {20, 14, 264, 22}, true, 11, "OPEN WAVE/AIFF FILE...",
               "Open WAVE or AIFF sound file for processing");

    // Event hooks, control by control in creation order.
    editField1_.TextChange = hook(this, WindowRoutine("EditField1_TextChange"), &Window1::EditField1_TextChange);
    editField1_.GotFocus = hook(this, WindowRoutine("EditField1_GotFocus"), &Window1::EditField1_GotFocus);
    editField1_.LostFocus = hook(this, WindowRoutine("EditField1_LostFocus"), &Window1::EditField1_LostFocus);
    editField1_.KeyDown = hook(this, WindowRoutine("EditField1_KeyDown", "b", "s"), &Window1::EditField1_KeyDown);
    editField1_.MouseDown =
        hook(this, WindowRoutine("EditField1_MouseDown", "b", "i4i4"), &Window1::EditField1_MouseDown);
    editField1_.MouseUp = hook(this, WindowRoutine("EditField1_MouseUp", "", "i4i4"), &Window1::EditField1_MouseUp);

    // The cycle-length field has no TextChange handler.
    editField2_.GotFocus = hook(this, WindowRoutine("EditField2_GotFocus"), &Window1::EditField2_GotFocus);
    editField2_.LostFocus = hook(this, WindowRoutine("EditField2_LostFocus"), &Window1::EditField2_LostFocus);
    editField2_.KeyDown = hook(this, WindowRoutine("EditField2_KeyDown", "b", "s"), &Window1::EditField2_KeyDown);
    editField2_.MouseDown =
        hook(this, WindowRoutine("EditField2_MouseDown", "b", "i4i4"), &Window1::EditField2_MouseDown);
    editField2_.MouseUp = hook(this, WindowRoutine("EditField2_MouseUp", "", "i4i4"), &Window1::EditField2_MouseUp);

    editField3_.TextChange = hook(this, WindowRoutine("EditField3_TextChange"), &Window1::EditField3_TextChange);
    editField3_.GotFocus = hook(this, WindowRoutine("EditField3_GotFocus"), &Window1::EditField3_GotFocus);
    editField3_.LostFocus = hook(this, WindowRoutine("EditField3_LostFocus"), &Window1::EditField3_LostFocus);
    editField3_.KeyDown = hook(this, WindowRoutine("EditField3_KeyDown", "b", "s"), &Window1::EditField3_KeyDown);
    editField3_.MouseUp = hook(this, WindowRoutine("EditField3_MouseUp", "", "i4i4"), &Window1::EditField3_MouseUp);
    editField3_.MouseDown =
        hook(this, WindowRoutine("EditField3_MouseDown", "b", "i4i4"), &Window1::EditField3_MouseDown);

    // A key typed with the Command key in a field is a shortcut of the window.
    for (ui::EditField* field : {&editField1_, &editField2_, &editField3_}) {
        field->CommandKey = hook(this, WindowRoutine("Event_KeyDown", "b", "s"), &Window1::Event_KeyDown);
    }

    Picture_BroltSampler.MouseUp =
        hook(this, WindowRoutine("Picture_BroltSampler_MouseUp", "", "i4i4"), &Window1::Picture_BroltSampler_MouseUp);
    Picture_BroltSampler.MouseDown = hook(this, WindowRoutine("Picture_BroltSampler_MouseDown", "b", "i4i4"),
                                          &Window1::Picture_BroltSampler_MouseDown);
    Button_ResetTimeFactor.Action =
        hook(this, WindowRoutine("Button_ResetTimeFactor_Action"), &Window1::Button_ResetTimeFactor_Action);
    Button_ResetCycleLength.Action =
        hook(this, WindowRoutine("Button_ResetCycleLength_Action"), &Window1::Button_ResetCycleLength_Action);
    Button_ResetTranspose.Action =
        hook(this, WindowRoutine("Button_ResetTranspose_Action"), &Window1::Button_ResetTranspose_Action);
    button_Play_.Action = hook(this, WindowRoutine("Button_Play_Action"), &Window1::Button_Play_Action);
    button_Stop_.Action = hook(this, WindowRoutine("Button_Stop_Action"), &Window1::Button_Stop_Action);
    button_Preview_.Action = hook(this, WindowRoutine("Button_Preview_Action"), &Window1::Button_Preview_Action);
    button_Save_.Action = hook(this, WindowRoutine("Button_Save_Action"), &Window1::Button_Save_Action);
    button_Open_.Action = hook(this, WindowRoutine("Button_Open_Action"), &Window1::Button_Open_Action);
}

void Window1::CreateControls1() {
    Window1& w = *this;

    // 31 to 36: the playback timers, the Loop button and the worker threads.
    // A timer's action and a thread's body are guarded by the timer and the
    // thread themselves.
    makeTimer(timer1_, "Timer1", 0);
    makeButton(button_Loop_, "Button_Loop", w, {156, 310, 128, 24}, false, 11, "LOOP OFF",
               "Toggle playback looping on/off");
    makeTimer(timer2_, "Timer2", 0);
    Thread_Preview.setObjectName("Thread_Preview");
    Thread_Save.setObjectName("Thread_Save");
    Thread_Open.setObjectName("Thread_Open");

    // 37, 38: the connectors out of the pitch-shift lamp.
    makeLine(Line6, "Line6", w, 175, 279, 183, 279);
    makeLine(Line4, "Line4", w, 235, 279, 243, 279);

    // 39 to 41: the algorithm choice.
    GroupBox1.setFont(SystemFont(9));
    make(GroupBox1, "GroupBox1", w, w, {20, 163, 263, 57}, true);
    GroupBox1.SetText(QString());
    makeOption(option_Revised_, "Option_Revised", GroupBox1, w, {52, 172, 198, 20}, true,
               " BROLT Q-SERIES CYCLIC (REVISED)",
               "REVISED ALGORITHM improves on the classic algorithm with better timing and a fuller sound");
    makeOption(Option_Classic, "Option_Classic", GroupBox1, w, {52, 191, 198, 20}, false,
               " BROLT Q-SERIES CYCLIC (CLASSIC)",
               "CLASSIC ALGORITHM simulates the cyclic time stretch of Q41/Q42/Q43/Q44 series Brolt samplers");

    // 42 to 45: the drag timers, which tick every 23 ms while a field is
    // dragged, and the caption of the algorithm choice.
    makeTimer(Timer_MouseY1, "Timer_MouseY1", 23);
    makeTimer(Timer_MouseY2, "Timer_MouseY2", 23);
    makeTimer(Timer_MouseY3, "Timer_MouseY3", 23);
    makeText(StaticText11, "StaticText11", w, w, {111, 150, 80, 12}, true, 9, false, Qt::AlignCenter, kBlack,
             "ALGORITHM");

    // Tab moves through the three fields only.
    setTabOrder(&editField1_, &editField2_);
    setTabOrder(&editField2_, &editField3_);

    // Event hooks, control by control in creation order.
    timer1_.SetAction(timerAction(this, WindowRoutine("Timer1_Action"), &Window1::Timer1_Action));
    button_Loop_.Action = hook(this, WindowRoutine("Button_Loop_Action"), &Window1::Button_Loop_Action);
    timer2_.SetAction(timerAction(this, WindowRoutine("Timer2_Action"), &Window1::Timer2_Action));
    Thread_Preview.SetBody([this] { Thread_Preview_Run(); });
    Thread_Save.SetBody([this] { Thread_Save_Run(); });
    Thread_Open.SetBody([this] { Thread_Open_Run(); });
    option_Revised_.Action = hook(this, WindowRoutine("Option_Revised_Action"), &Window1::Option_Revised_Action);
    Option_Classic.Action = hook(this, WindowRoutine("Option_Classic_Action"), &Window1::Option_Classic_Action);
    Timer_MouseY1.SetAction(timerAction(this, WindowRoutine("Timer_MouseY1_Action"), &Window1::Timer_MouseY1_Action));
    Timer_MouseY2.SetAction(timerAction(this, WindowRoutine("Timer_MouseY2_Action"), &Window1::Timer_MouseY2_Action));
    Timer_MouseY3.SetAction(timerAction(this, WindowRoutine("Timer_MouseY3_Action"), &Window1::Timer_MouseY3_Action));
}
