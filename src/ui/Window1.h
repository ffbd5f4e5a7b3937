#pragma once

#include "platform/CooperativeThread.h"
#include "platform/FileRef.h"
#include "platform/Timer.h"
#include "shared/MainWindow.h"
#include "ui/Controls/Canvas.h"
#include "ui/Controls/EditField.h"
#include "ui/Controls/GroupBox.h"
#include "ui/Controls/Line.h"
#include "ui/Controls/PushButton.h"
#include "ui/Controls/RadioButton.h"
#include "ui/Controls/Rectangle.h"
#include "ui/Controls/StaticText.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

// What a drop on the window hands over: the dropped files of the types the
// window accepts, in the order they were dropped.
struct DragItem {
    QList<platform::FileRefPtr> Files;

    bool FolderItemAvailable() const { return !Files.isEmpty(); }
    // The first file; nil when the item holds none.
    platform::FileRefPtr FolderItem() const { return Files.value(0); }
};

// Where Event_Open puts the window: centred horizontally, and with its top at
// one third of the free height. Computed in double precision, each position
// losing its fraction toward zero.
QPoint WindowPlacement(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

// The program's one window. It holds its 45 controls under their names, in
// the order they are created, and its handlers are methods named after the
// control and the event. The controls that code outside the window reaches
// (through MainWindow()) are reached the same way from inside, as methods
// (Button_Open(), EditField1(), Timer1(), ...); all the others are members.
//
// The handlers live in files by concern: Window1_Events.cpp (window events,
// the about box), Window1_Fields.cpp (focus and keys of the fields),
// Window1_Lamps.cpp (lamps, resets, algorithm options), Window1_Drag.cpp
// (mouse drag), Window1_Commands.cpp (open, preview, save and their threads),
// Window1_Keys.cpp (shortcuts), Window1_Playback.cpp (playback buttons and
// timers). Every event Qt delivers runs guarded: an error goes to the
// application's error report, never back into Qt.
class Window1 : public QWidget, public MainWindowControls {
public:
    // Builds the window: design properties, the controls with their hooks,
    // then the Open event; registers it as the main window and shows it.
    Window1();
    ~Window1() override;

    static constexpr int kWidth = 304;
    static constexpr int kHeight = 472;

    // Controls reached through the main-window accessor.
    ui::PushButton& Button_Open() override { return button_Open_; }
    ui::PushButton& Button_Preview() override { return button_Preview_; }
    ui::PushButton& Button_Save() override { return button_Save_; }
    ui::PushButton& Button_Play() override { return button_Play_; }
    ui::PushButton& Button_Stop() override { return button_Stop_; }
    ui::PushButton& Button_Loop() override { return button_Loop_; }
    ui::StaticText& StaticText4() override { return staticText4_; }
    ui::EditField& EditField1() override { return editField1_; }
    ui::EditField& EditField2() override { return editField2_; }
    ui::EditField& EditField3() override { return editField3_; }
    ui::RadioButton& Option_Revised() override { return option_Revised_; }
    platform::Timer& Timer1() override { return timer1_; }
    platform::Timer& Timer2() override { return timer2_; }
    // A sound device was found when the window opened.
    bool Soundcard() const override { return soundcard_; }
    // Stands in for the device probe of the Open event, so that the window's
    // behaviour with and without a sound device can be tried on any machine.
    void SetSoundcard(bool present) { soundcard_ = present; }

    // Construction, in this order; called once, by the constructor.
    void Layout();
    void CreateControls();
    void CreateControls0();  // controls 1 to 30
    void CreateControls1();  // controls 31 to 45

    // Handlers of the controls' events, in the order their hooks are bound.
    void EditField1_TextChange();
    void EditField1_GotFocus();
    void EditField1_LostFocus();
    bool EditField1_KeyDown(const QString& key);
    bool EditField1_MouseDown(int x, int y);
    void EditField1_MouseUp(int x, int y);
    void EditField2_GotFocus();
    void EditField2_LostFocus();
    bool EditField2_KeyDown(const QString& key);
    bool EditField2_MouseDown(int x, int y);
    void EditField2_MouseUp(int x, int y);
    void EditField3_TextChange();
    void EditField3_GotFocus();
    void EditField3_LostFocus();
    bool EditField3_KeyDown(const QString& key);
    void EditField3_MouseUp(int x, int y);
    bool EditField3_MouseDown(int x, int y);
    void Picture_BroltSampler_MouseUp(int x, int y);
    bool Picture_BroltSampler_MouseDown(int x, int y);
    void Button_ResetTimeFactor_Action();
    void Button_ResetCycleLength_Action();
    void Button_ResetTranspose_Action();
    void Button_Play_Action();
    void Button_Stop_Action();
    void Button_Preview_Action();
    void Button_Save_Action();
    void Button_Open_Action();
    void Timer1_Action();
    void Button_Loop_Action();
    void Timer2_Action();
    void Thread_Preview_Run();
    void Thread_Save_Run();
    void Thread_Open_Run();
    void Option_Revised_Action();
    void Option_Classic_Action();
    void Timer_MouseY1_Action();
    void Timer_MouseY2_Action();
    void Timer_MouseY3_Action();

    // Handlers of the window's own events.
    void Event_Open();
    void Event_Close();
    void Event_DropObject(const DragItem& obj, int action);
    bool Event_KeyDown(const QString& key);
    void Event_Activate();
    bool Event_CancelClose(bool appQuitting);
    bool Event_DragOver(int x, int y, const DragItem& obj, int action);

    // Clears the keyboard focus of the window; the field that had it gets its
    // LostFocus before this returns.
    void ClearKeyboardFocus();

    // The file types the window accepts as drops, as Event_Open registered
    // them ("audio/aiff;audio/wav;"); empty before.
    const QString& AcceptedFileTypes() const { return acceptedFileTypes_; }

    // The about box text.
    static QString AboutText();

    // How Event_Close ends the run; tests replace it to watch the exit code.
    std::function<void(int exitCode)> QuitApplication;

    // Instance properties, in their declared order.
    QString DefTimeFactor;
    QString DefCycleLength;
    QString DefTranspose;
    QString UndoTranspose;
    QString UndoTimeFactor;
    QString UndoCycleLength;

private:
    bool soundcard_ = false;

public:
    std::int32_t MouseY = 0;
    std::int32_t LastMouseY = 0;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void watchActivation();
    void activated();
    DragItem dragItemFrom(const class QMimeData* data) const;
    bool dragOver(class QDropEvent* event);
    void acceptFileDrop(const QString& types);

    QString acceptedFileTypes_;

public:
    // The controls, declared in creation order so that a control inside
    // another is destroyed before it. The ones reached through the accessor
    // methods above are kept private under a lower-case name.
    ui::Rectangle Rectangle1;

private:
    ui::StaticText staticText4_;
    ui::EditField editField1_;
    ui::EditField editField2_;
    ui::EditField editField3_;

public:
    ui::StaticText StaticText1;
    ui::StaticText StaticText2;
    ui::StaticText StaticText3;
    ui::StaticText Text_Vemtrix;
    ui::Canvas Picture_BroltSampler;
    ui::Rectangle Rectangle2;
    ui::StaticText StaticText8;
    ui::StaticText StaticText7;
    ui::Rectangle Rectangle3;
    ui::StaticText StaticText9;
    ui::StaticText StaticText10;
    ui::PushButton Button_ResetTimeFactor;
    ui::PushButton Button_ResetCycleLength;
    ui::PushButton Button_ResetTranspose;
    ui::Line Line1;
    ui::Line Line2;
    ui::Line Line3;
    ui::Line Line5;
    ui::Line Line7;
    ui::Line Line8;

private:
    ui::PushButton button_Play_;
    ui::PushButton button_Stop_;
    ui::PushButton button_Preview_;
    ui::PushButton button_Save_;
    ui::PushButton button_Open_;
    platform::Timer timer1_;
    ui::PushButton button_Loop_;
    platform::Timer timer2_;

public:
    platform::CooperativeThread Thread_Preview;
    platform::CooperativeThread Thread_Save;
    platform::CooperativeThread Thread_Open;
    ui::Line Line6;
    ui::Line Line4;
    ui::GroupBox GroupBox1;

private:
    ui::RadioButton option_Revised_;

public:
    ui::RadioButton Option_Classic;
    platform::Timer Timer_MouseY1;
    platform::Timer Timer_MouseY2;
    platform::Timer Timer_MouseY3;
    ui::StaticText StaticText11;
};
