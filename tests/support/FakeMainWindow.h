/*
 * Gives tests a main window made of FakeControls whose fields they set and read directly. The
 * constructor registers it with RegisterMainWindow and the destructor unregisters it, so code that
 * reaches the window through MainWindowControls sees these values only while the object lives.
 * Each accessor returns a reference to its own member, so a change made through the interface
 * shows in the public fields and the other way round. The revised option starts set, so the
 * revised algorithm is chosen unless a test clears it.
 */
#pragma once

#include "shared/MainWindow.h"

#include <QStringList>

// A stand-in for the main window's controls: plain values that tests set and
// read. Registers itself as the main window while it lives.
struct FakeControl : Control {
    QString text, helpTag;
    bool enabled = true, value = false;
    QStringList history;  // every text set, in order (progress captions)

    QString Text() const override { return text; }
    // Appends on every call, even when the text is unchanged, so history keeps each caption in the
    // order it was shown.
    void SetText(const QString& t) override {
        text = t;
        history << t;
    }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool e) override { enabled = e; }
    QString HelpTag() const override { return helpTag; }
    void SetHelpTag(const QString& t) override { helpTag = t; }
    bool Value() const override { return value; }
    void SetValue(bool v) override { value = v; }
};

class FakeMainWindow : public MainWindowControls {
public:
    FakeMainWindow() {
        option_Revised.value = true;
        RegisterMainWindow(this);
    }
    ~FakeMainWindow() override { UnregisterMainWindow(this); }

    Control& Button_Open() override { return button_Open; }
    Control& Button_Preview() override { return button_Preview; }
    Control& Button_Save() override { return button_Save; }
    Control& Button_Play() override { return button_Play; }
    Control& Button_Stop() override { return button_Stop; }
    Control& Button_Loop() override { return button_Loop; }
    Control& StaticText4() override { return staticText4; }
    Control& EditField1() override { return editField1; }
    Control& EditField2() override { return editField2; }
    Control& EditField3() override { return editField3; }
    Control& Option_Revised() override { return option_Revised; }
    platform::Timer& Timer1() override { return timer1; }
    platform::Timer& Timer2() override { return timer2; }
    bool Soundcard() const override { return soundcard; }

    // The three parameter fields and the algorithm as a user leaves them.
    void ShowParameters(const QString& timeFactor, const QString& cycle, const QString& transpose, bool revised) {
        // Assigns the fields directly, so none of these texts appear in history.
        editField1.text = timeFactor;
        editField2.text = cycle;
        editField3.text = transpose;
        option_Revised.value = revised;
    }

    FakeControl button_Open, button_Preview, button_Save, button_Play, button_Stop, button_Loop;
    FakeControl staticText4, editField1, editField2, editField3, option_Revised;
    platform::Timer timer1, timer2;
    // Reported by Soundcard(); false unless a test sets it.
    bool soundcard = false;
};
