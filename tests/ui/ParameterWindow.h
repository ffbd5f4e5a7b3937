#pragma once

#include "support/WindowTest.h"

#include <QTest>

// The real window as a successful load leaves it: the parameter fields, the
// reset buttons and the algorithm options enabled, the fields holding their
// default texts, lamps dark, Preview and Save disabled. A sound device is
// assumed unless a test says otherwise.
class ParameterWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w().SetSoundcard(true);
        for (Control* control : std::initializer_list<Control*>{
                 &w().Option_Revised(), &w().Option_Classic, &w().EditField1(), &w().EditField2(), &w().EditField3(),
                 &w().Button_ResetTimeFactor, &w().Button_ResetCycleLength, &w().Button_ResetTranspose})
            control->SetEnabled(true);
        w().EditField1().SetText("100%");
        w().EditField2().SetText("1000");
        w().EditField3().SetText("0");
    }

    ui::EditField& timeFactor() { return w().EditField1(); }
    ui::EditField& cycleLength() { return w().EditField2(); }
    ui::EditField& transpose() { return w().EditField3(); }

    // Gives the field the focus as a Tab would, types the keys into it (each
    // character as one key press) and leaves the field with Return.
    void typeAndLeave(ui::EditField& field, const QString& keys) {
        field.setFocus(Qt::TabFocusReason);
        QTest::keyClicks(&field, keys);
        QTest::keyClick(&field, Qt::Key_Return);
    }

    // What the lamps and the two commands show, as one text for readable
    // failures: "stretch shift preview save", each lit one by name, a dark
    // one as "-".
    QString lamps() {
        QStringList out;
        out << (w().Rectangle2.Enabled() ? "stretch" : "-");
        out << (w().Rectangle3.Enabled() ? "shift" : "-");
        out << (w().Button_Preview().Enabled() ? "preview" : "-");
        out << (w().Button_Save().Enabled() ? "save" : "-");
        return out.join(' ');
    }
};
