// The form: a top-level window owned by the application's window (so the
// taskbar button stays the application's), with its controls laid out in
// design pixels and scaled to the screen when the form is loaded.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/handle.h"
#include "gui/component.h"
#include "gui/icon.h"
#include "gui/window.h"

class TApplication;
class TControl;

// The text height of a font on the screen: how tall a line of its text is
// drawn, the measure by which a form laid out for one screen fits another.
int ScreenTextHeight(HFONT font);

// What a close does once OnClose has returned: caNone keeps the window open.
enum class TCloseAction { caNone, caHide };
using TCloseEvent = std::function<void(TComponent* sender, TCloseAction& action)>;

// The face that a form and its controls draw their text in; the name is a
// constant of the program, which the form keeps pointing to.
struct FormFont {
    const wchar_t* name;
    BYTE charset;
};

class TForm : public TComponent, private WindowHandler {
public:
    // The window is laid out at 96 pixels per inch with this font, whose text
    // is 13 pixels high there.
    static constexpr int kDesignPixelsPerInch = 96;
    static constexpr int kDesignTextHeight = 13;
    static constexpr int kDesignFontHeight = -11;

    // The form's window is owned by the application's (or by none without
    // one), and the application's main window ends it when it closes or goes.
    TForm(TComponent* owner, TApplication* application, const FormFont& font);
    ~TForm() override;

    // The window, created hidden with the form.
    using WindowHandler::Handle;

    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);

    // The outer position on the screen, as designed; scaling leaves it alone.
    int Left() const;
    int Top() const;
    void SetPosition(int left, int top);

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);

    // The form's own copies, as the tray icon keeps its own: the large
    // picture, which the caption also draws until a small one is set, and
    // the small one.
    const TIcon* Icon() const { return &icon_; }
    void SetIcon(const TIcon* value);
    const TIcon* SmallIcon() const { return &smallIcon_; }
    void SetSmallIcon(const TIcon* value);

    // Every control of the form draws its text with this font.
    HFONT Font() const { return font_.Get(); }
    int FontHeight() const { return fontHeight_; }

    // The derived form calls this as the last step of its constructor, once
    // its components exist and are set: the form scales itself to the
    // screen's text height, then raises OnCreate. An exception from OnCreate
    // is shown by the error display and the form goes on existing, except a
    // refusal of the system (ESystemRefused), which fails the form's creation.
    void Loaded() override;

    // Multiplies the client size, the controls' positions and sizes, and the
    // font height by multiplier / divisor.
    void ScaleBy(int multiplier, int divisor);

    TNotifyEvent OnCreate;
    // Raised by the close command with the action caHide; an exception from
    // the handler keeps the window open. When the action stays caHide, the
    // main window ends the application and any other form hides.
    TCloseEvent OnClose;

protected:
    // A form that answers messages of its own handles them here and hands
    // the rest on to this one.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Close();
    void SetFontHeight(int height);
    TControl* FindControl(HWND window) const;
    void FocusControl();

    TApplication* const application_;
    const FormFont face_;
    // Before the window, so that they go after it: it shows them to the end.
    TIcon icon_;
    TIcon smallIcon_;
    ScopedFont font_;
    int fontHeight_ = kDesignFontHeight;
    // The control that had the focus when the form was last deactivated;
    // activation gives it back, as the dialog manager does for dialogs.
    HWND lastFocus_ = nullptr;
    // Last: the window and its children go before the font they draw with.
    OwnedWindow window_{*this};
};
