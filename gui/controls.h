// The controls of a form: child windows of the form that owns them, each a
// superclass of a system control so that its messages come through the one
// window-procedure thunk. Positions and sizes are in the form's pixels; the
// form scales them when it is loaded. The tab order is the creation order.
#pragma once

#include <windows.h>

#include <string>

#include "gui/component.h"
#include "gui/window.h"

class TForm;

class TControl : public TComponent, protected WindowHandler {
public:
    ~TControl() override;

    using WindowHandler::Handle;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    void SetBounds(int left, int top, int width, int height);

    bool Enabled() const;
    virtual void SetEnabled(bool enabled);

    // The window's text, which labels and buttons show as their caption.
    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);

protected:
    // Creates the window as a child of owner, which also owns the component;
    // throws ESystemRefused when the system refuses it, as a form without
    // one of its fields would read and switch nothing there.
    TControl(TForm* owner, const WindowClass& windowClass, DWORD style, DWORD exStyle);

    // Messages this class does not handle: the system control's own procedure.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefaultHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // A WM_COMMAND notification that the control sent to its form.
    virtual void Notify(WORD /*code*/) {}
    // Called after the font or the caption changed, for controls whose size
    // follows them.
    virtual void AdjustSize() {}
    virtual void ScaleBy(int multiplier, int divisor);

private:
    friend class TForm;
    void SetFont(HFONT font);

    WNDPROC baseProc_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    // Goes while this class's handler is in place: what the window still
    // sends reaches the system control, never a destroyed subclass.
    OwnedWindow window_{*this};
};

// A static text that sizes itself to its caption.
class TLabel : public TControl {
public:
    explicit TLabel(TForm* owner);

protected:
    void AdjustSize() override;
};

// What the edit-type controls share; the watch switches all of them at once.
class TCustomEdit : public TControl {
public:
    // ANSI text, converted at the window's wide boundary.
    std::string Text() const;
    void SetText(const std::string& text);

    // 0 means no limit of the program's own.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);

protected:
    TCustomEdit(TForm* owner, DWORD extraStyle);

private:
    int maxLength_ = 0;
};

// A single-line edit.
class TEdit : public TCustomEdit {
public:
    explicit TEdit(TForm* owner);

    // Raised after the edit has handled the double click itself.
    TNotifyEvent OnDblClick;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A push button.
class TButton : public TControl {
public:
    explicit TButton(TForm* owner);

    TNotifyEvent OnClick;

protected:
    void Notify(WORD code) override;
};
