// The window's own events: opening, closing, activation, drags and drops,
// and the about box behind the sampler picture.
#include "platform/CooperativeThread.h"
#include "platform/Dialogs.h"
#include "playback/Playback.h"
#include "shared/FileTypes1.h"
#include "shared/Module1.h"
#include "shared/RoutineNames.h"
#include "ui/FrontProcess.h"
#include "ui/KeyCodes.h"
#include "ui/Window1.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QWindow>
#include <boost/context/detail/exception.hpp>

QPoint WindowPlacement(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
    const double top = static_cast<double>(screenHeight) / 3.0 - static_cast<double>(windowHeight) / 3.0;
    const double left = static_cast<double>(screenWidth) / 2.0 - static_cast<double>(windowWidth) / 2.0;
    return QPoint(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top));
}

QString Window1::AboutText() {
    return QStringLiteral(
        "VEMTRIX v2.3\n\n"
        "\"Stretch the moment, keep the voice:\n"
        "a cycle at a time, the tune stays where it was.\"");
}

void Window1::Event_Open() {
    // A count other than 0 counts as a device, an error count included: the
    // output stream then reports its own failure when playback starts.
    soundcard_ = playback::DeviceCount() != 0;

    acceptFileDrop(FileTypes1::All());

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QPoint at = WindowPlacement(area.width(), area.height(), width(), height());
        setGeometry(at.x(), at.y(), width(), height());
    }

    // The information panel looks sunk into the window.
    Rectangle1.TopLeftColor = palette().color(QPalette::Dark);
    Rectangle1.BottomRightColor = palette().color(QPalette::Light);
    Rectangle1.update();

    DefTimeFactor = "100";
    DefCycleLength = "1000";
    DefTranspose = "0";
}

void Window1::Event_Close() {
    // The stream is dropped and the program quits even if closing the stream
    // fails; the failure is reported after the quit has been asked for.
    std::exception_ptr failure;
    if (Module1.openfile) {
        try {
            Module1.openfile->Close();
        } catch (const boost::context::detail::forced_unwind&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        Module1.openfile.reset();
    }
    QuitApplication(0);
    if (failure) std::rethrow_exception(failure);
}

bool Window1::Event_CancelClose(bool /*appQuitting*/) {
    // A caption ending in "%" shows a task under way; "OPENING..." before the
    // first progress point does not.
    for (Control* busy : {static_cast<Control*>(&Button_Open()), static_cast<Control*>(&Button_Preview()),
                          static_cast<Control*>(&Button_Save())}) {
        if (busy->Text().endsWith('%')) return true;
    }
    return false;
}

void Window1::Event_Activate() { ClearKeyboardFocus(); }

bool Window1::Event_DragOver(int /*x*/, int /*y*/, const DragItem& /*obj*/, int /*action*/) {
    BringSelfToFront();
    return false;
}

void Window1::Event_DropObject(const DragItem& obj, int /*action*/) {
    if (!obj.FolderItemAvailable()) return;
    if (Thread_Open.IsRunning() || Thread_Preview.IsRunning() || Thread_Save.IsRunning()) return;
    ClearKeyboardFocus();
    if (Soundcard()) Sound_Stop();
    Module1.f = obj.FolderItem();
    Thread_Open.Run();
}

bool Window1::Picture_BroltSampler_MouseDown(int /*x*/, int /*y*/) { return true; }

void Window1::Picture_BroltSampler_MouseUp(int /*x*/, int /*y*/) {
    platform::CurrentDialogs().MessageBox(AboutText());
}

void Window1::ClearKeyboardFocus() {
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // An inactive window gets no focus events from Qt; the field that had
    // the focus still has to validate its text.
    for (ui::EditField* field : {&editField1_, &editField2_, &editField3_}) field->SettleFocus();
}

void Window1::activated() {
    // A press on a field of an inactive window can come before the
    // activation it asked for: without a window manager Qt asks for it as
    // it reads the press, and a quick click is released before the answer.
    // That activation belongs before its press, so the field takes the focus
    // back, as the press gave it; any other activation ends the editing.
    // Every field forgets its press here; the latest gave its field the focus.
    ui::EditField* pressed = nullptr;
    for (ui::EditField* field : {&editField1_, &editField2_, &editField3_})
        if (field->TakeActivatingPress() && focusWidget() == field) pressed = field;
    platform::Guarded(WindowRoutine("Event_Activate"), [this] { Event_Activate(); });
    if (pressed != nullptr) pressed->GiveFocus(Qt::MouseFocusReason);
}

// Qt's side of the window events.

void Window1::watchActivation() {
    // Qt announces the new focus window once it has activated it, restored
    // or handed out the focus inside it, and before it delivers any input
    // that came after the activation. A press that a window manager lets
    // through once it has activated the window thus comes after Event_Activate,
    // and the focus that press gives stays.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focusWindow) {
        if (focusWindow != nullptr && focusWindow == windowHandle()) activated();
    });
}

bool Window1::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            // Keys reach the window itself only while no field has the focus.
            auto* key = static_cast<QKeyEvent*>(event);
            if (ui::IsModifierKey(key->key())) break;
            const QString text = ui::KeyText(key->key(), key->modifiers(), key->text());
            bool consumed = false;
            platform::Guarded(WindowRoutine("Event_KeyDown", "b", "s"), [&] { consumed = Event_KeyDown(text); });
            if (consumed) {
                event->accept();
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QWidget::event(event);
}

void Window1::closeEvent(QCloseEvent* event) {
    bool refused = false;
    platform::Guarded(WindowRoutine("Event_CancelClose", "b", "b"), [&] { refused = Event_CancelClose(false); });
    if (refused) {
        event->ignore();
        return;
    }
    platform::Guarded(WindowRoutine("Event_Close"), [this] { Event_Close(); });
    event->accept();
}

void Window1::acceptFileDrop(const QString& types) {
    acceptedFileTypes_ = types;
    setAcceptDrops(!types.isEmpty());
}

DragItem Window1::dragItemFrom(const QMimeData* data) const {
    DragItem item;
    if (data == nullptr || acceptedFileTypes_.isEmpty()) return item;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir()) continue;
        if (!FileTypes1::Matches(acceptedFileTypes_, QFileInfo(path).fileName())) continue;
        item.Files.append(platform::FileRef::FromQString(path));
    }
    return item;
}

bool Window1::dragOver(QDropEvent* event) {
    const DragItem item = dragItemFrom(event->mimeData());
    if (!item.FolderItemAvailable()) return false;
    const QPoint at = event->position().toPoint();
    bool refused = false;
    platform::Guarded(WindowRoutine("Event_DragOver", "b", "i4i4o<DragItem>i4"), [&] {
        refused = Event_DragOver(at.x(), at.y(), item, static_cast<int>(event->dropAction()));
    });
    return !refused;
}

void Window1::dragEnterEvent(QDragEnterEvent* event) {
    if (dragOver(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Window1::dragMoveEvent(QDragMoveEvent* event) {
    if (dragOver(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Window1::dropEvent(QDropEvent* event) {
    const DragItem item = dragItemFrom(event->mimeData());
    platform::Guarded(WindowRoutine("Event_DropObject", "", "o<DragItem>i4"),
                      [&] { Event_DropObject(item, static_cast<int>(event->dropAction())); });
    event->acceptProposedAction();
}
