#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/handle.h"
#include "fixture.h"
#include "layer_form.h"

TEST_F(GuiTest, FormKeepsItsDesignOnAScreenOfTheDesignTextHeight) {
    LayerForm form;
    const int dpi = GetDeviceCaps(ScopedGetDC(nullptr).Get(), LOGPIXELSY);
    // The virtual display draws the form's font 13 pixels high at 96 DPI, as designed.
    ASSERT_EQ(dpi, TForm::kDesignPixelsPerInch);
    ASSERT_EQ(ScreenTextHeight(form.Font()), TForm::kDesignTextHeight);

    EXPECT_EQ(form.Left(), 40);
    EXPECT_EQ(form.Top(), 30);
    EXPECT_EQ(form.ClientWidth(), 300);
    EXPECT_EQ(form.ClientHeight(), 160);
    EXPECT_EQ(form.FontHeight(), TForm::kDesignFontHeight);
    ExpectPlaced({"NameEdit", form.NameEdit->Handle(), {12, 26, 212, 47}});
    ExpectPlaced({"CountEdit", form.CountEdit->Handle(), {12, 110, 62, 132}});
    ExpectPlaced({"CancelButton", form.CancelButton->Handle(), {213, 110, 288, 135}});
    // Labels keep their place; their size is their caption's.
    for (TLabel* label : {form.NameLabel, form.PathLabel}) {
        const RECT bounds = BoundsInParent(label->Handle());
        const SIZE text = TextExtent(form.Font(), label->Caption());
        EXPECT_EQ(bounds.left, 12);
        EXPECT_EQ(bounds.right - bounds.left, text.cx);
        EXPECT_EQ(bounds.bottom - bounds.top, text.cy);
    }
    EXPECT_EQ(BoundsInParent(form.PathLabel->Handle()).top, 56);
}

TEST_F(GuiTest, ScalingMultipliesTheLayoutAndTheFontButNotThePosition) {
    LayerForm form;
    form.ScaleBy(3, 2);
    EXPECT_EQ(form.ClientWidth(), 450);
    EXPECT_EQ(form.ClientHeight(), 240);
    EXPECT_EQ(form.Left(), 40);
    EXPECT_EQ(form.Top(), 30);
    EXPECT_EQ(form.FontHeight(), -17);  // -16.5 rounded away from zero
    // Edges scale, so controls that lined up still do.
    ExpectPlaced({"NameEdit", form.NameEdit->Handle(), {18, 39, 318, 71}});
    ExpectPlaced({"CountEdit", form.CountEdit->Handle(), {18, 165, 93, 198}});
    ExpectPlaced({"CancelButton", form.CancelButton->Handle(), {320, 165, 432, 203}});

    // Every control now draws with the new font; labels fit their captions in it.
    LOGFONTW font{};
    GetObjectW(form.Font(), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -17);
    for (int i = 0; i < form.ComponentCount(); ++i) {
        if (auto* control = dynamic_cast<TControl*>(form.Components(i))) {
            EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control->Handle(), WM_GETFONT, 0, 0)),
                      form.Font())
                << i;
        }
    }
    const RECT label = BoundsInParent(form.PathLabel->Handle());
    const SIZE text = TextExtent(form.Font(), form.PathLabel->Caption());
    EXPECT_EQ(label.left, 18);
    EXPECT_EQ(label.top, 84);
    EXPECT_EQ(label.right - label.left, text.cx);
    EXPECT_EQ(label.bottom - label.top, text.cy);
    // The spin edit's arrows grow with it and stay at its right edge.
    const RECT arrows = BoundsInParent(GetWindow(form.CountEdit->Handle(), GW_CHILD));
    RECT editClient{};
    GetClientRect(form.CountEdit->Handle(), &editClient);
    EXPECT_EQ(arrows.right - arrows.left, 23);  // 15 * 1.5, rounded
    EXPECT_EQ(arrows.right, editClient.right);
    EXPECT_EQ(arrows.bottom, editClient.bottom);
}

TEST_F(GuiTest, FormIsAFixedWindowOwnedByTheApplication) {
    LayerForm form;
    TIcon picture;
    picture.SetHandle(CopyIcon(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION))));
    form.SetIcon(&picture);
    const HICON icon = form.Icon()->Handle();
    EXPECT_NE(icon, picture.Handle()) << "the form keeps its own copy";

    // Owned by the application's window: the taskbar button stays the application's.
    EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), app.Handle());
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE));
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
    EXPECT_EQ(WindowTextOf(form.Handle()), L"Layer form");
    EXPECT_EQ(form.Caption(), L"Layer form");
    EXPECT_EQ(GetClassLongPtrW(form.Handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(form.Handle(), WM_GETICON, ICON_BIG, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(form.Handle(), WM_GETICON, ICON_SMALL, 0)),
              icon);

    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(form.Font(), sizeof font, &font));
    EXPECT_STREQ(font.lfFaceName, LayerForm::kFont.name);
    EXPECT_EQ(font.lfHeight, TForm::kDesignFontHeight);
    EXPECT_EQ(font.lfCharSet, RUSSIAN_CHARSET);
}

TEST_F(GuiTest, ComponentsAreOwnedInCreationOrderAndLabelsLieBeneathTheFields) {
    LayerForm form;
    const std::vector<TComponent*> expected = {
        form.NameLabel, form.NameEdit, form.PathLabel,    form.PathEdit,
        form.CountEdit, form.OkButton, form.CancelButton,
    };
    ASSERT_EQ(form.ComponentCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < form.ComponentCount(); ++i) {
        EXPECT_EQ(form.Components(i), expected[i]) << i;
        EXPECT_EQ(form.Components(i)->Owner(), &form) << i;
    }
    // The fields in creation order (which is the tab order), then the labels,
    // though each label was created before its field. The spin edit's arrows
    // are its own child, not the form's.
    std::vector<HWND> children;
    for (HWND child = GetWindow(form.Handle(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    const std::vector<HWND> controls = {
        form.NameEdit->Handle(),  form.PathEdit->Handle(),     form.CountEdit->Handle(),
        form.OkButton->Handle(),  form.CancelButton->Handle(), form.NameLabel->Handle(),
        form.PathLabel->Handle(),
    };
    EXPECT_EQ(children, controls);
}

TEST_F(GuiTest, EnabledStatesReachTheWindows) {
    LayerForm form;
    const HWND arrows = GetWindow(form.CountEdit->Handle(), GW_CHILD);
    for (TControl* control :
         {static_cast<TControl*>(form.NameEdit), static_cast<TControl*>(form.CountEdit),
          static_cast<TControl*>(form.OkButton)}) {
        EXPECT_TRUE(control->Enabled());
        control->SetEnabled(false);
        EXPECT_FALSE(control->Enabled());
        EXPECT_FALSE(IsWindowEnabled(control->Handle()));
        control->SetEnabled(true);
        EXPECT_TRUE(IsWindowEnabled(control->Handle()));
    }
    // The spin edit's arrows follow it.
    form.CountEdit->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(arrows));
    form.CountEdit->SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(arrows));
}

TEST_F(GuiTest, OnCreateRunsOnceAfterTheComponentsExistAndItsErrorIsShownWhole) {
    int calls = 0;
    int componentsSeen = 0;
    LayerForm form([&](TComponent* sender) {
        ++calls;
        componentsSeen = static_cast<TForm*>(sender)->ComponentCount();
        // A folder in Greek, which neither the Russian nor a Western code
        // page spells: its ANSI name has lost the letters; the box has them.
        throw EIniFileException("C:\\????\\layer.ini",
                                L"C:\\\u03a9\u03bc\u03ad\u03b3\u03b1\\layer.ini");
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(componentsSeen, LayerForm::kComponents);
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].text,
              L"Unable to write to C:\\\u03a9\u03bc\u03ad\u03b3\u03b1\\layer.ini.");
    EXPECT_EQ(app.errors[0].caption, kTitle);
    EXPECT_TRUE(IsWindow(form.Handle()));
}

TEST_F(GuiTest, AnErrorInOnCloseKeepsTheWindowOpenAndIsShown) {
    LayerForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(form.Handle(), SW_SHOW);
    form.OnClose = [](TComponent*, TCloseAction&) {
        throw EIniFileException("C:\\Tools\\layer.ini");
    };
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].text, L"Unable to write to C:\\Tools\\layer.ini.");
    EXPECT_EQ(app.errors[0].caption, kTitle);
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    EXPECT_FALSE(app.Terminated());
}

TEST_F(GuiTest, ClosingTheMainWindowEndsTheApplicationUnlessOnCloseKeepsItOpen) {
    LayerForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(form.Handle(), SW_SHOW);
    std::vector<TCloseAction> offered;
    TCloseAction answer = TCloseAction::caNone;
    form.OnClose = [&](TComponent* sender, TCloseAction& action) {
        EXPECT_EQ(sender, &form);
        offered.push_back(action);
        action = answer;
    };
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(app.Terminated());
    EXPECT_TRUE(IsWindowVisible(form.Handle()));

    // Closed from the taskbar button this time, with the action left alone.
    answer = TCloseAction::caHide;
    SendMessageW(app.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return app.Terminated(); }, 2000));
    EXPECT_EQ(offered, (std::vector<TCloseAction>{TCloseAction::caHide, TCloseAction::caHide}));
}

TEST_F(GuiTest, ClosingAnotherFormHidesIt) {
    LayerForm main;
    LayerForm other;
    app.SetMainWindow(main.Handle());
    ShowWindow(other.Handle(), SW_SHOW);
    SendMessageW(other.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(other.Handle()));
    EXPECT_FALSE(app.Terminated());
}

TEST_F(GuiTest, DestroyingTheMainWindowEndsTheApplication) {
    auto* form = new LayerForm;
    app.SetMainWindow(form->Handle());
    delete form;
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(app.MainWindow(), nullptr);
}

TEST_F(GuiTest, TheFormsMinimizeRaisesTheApplicationsMinimizeOnlyOnce) {
    LayerForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(app.Handle(), SW_SHOW);
    ShowWindow(form.Handle(), SW_SHOW);
    std::vector<TComponent*> events;
    app.OnMinimize = [&](TComponent* sender) { events.push_back(sender); };
    SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(app.Minimized());
    // Already minimized: nothing more happens.
    SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(events.size(), 1u);
}
