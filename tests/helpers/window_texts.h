// The main window's texts as UTF-16 code units, written out here apart from
// the program's sources, so that a text that went wrong on its way from the
// source file to the window cannot pass for right. The window's own tests
// and the end-to-end tests read them back from the windows.
#pragma once

// The labels' widths as the window was laid out on a Russian Windows: each
// as wide as its caption in "MS Sans Serif" 8 pt with its Cyrillic letters.
// Another font, or one without those letters, gives other widths.
constexpr int kProc1LabelWidth = 192;
constexpr int kProc2LabelWidth = 209;
constexpr int kTimeIntLabelWidth = 144;

constexpr wchar_t kCaption[] =
    L"\x0422\x0435\x0441\x0442\x0438\x0440\x043E\x0432\x0430\x043D\x0438\x0435 "
    L"\x043F\x0440\x043E\x0446\x0435\x0441\x0441\x0430 \x043D\x0430 "
    L"\x0437\x0430\x0432\x0438\x0441\x0430\x043D\x0438\x0435 \x0438 "
    L"\x043F\x0435\x0440\x0435\x0437\x0430\x043F\x0443\x0441\x043A";
constexpr wchar_t kProc1Caption[] =
    L"\x041F\x0440\x043E\x0446\x0435\x0441\x0441, "
    L"\x0442\x0435\x0441\x0442\x0438\x0440\x0443\x0435\x043C\x044B\x0439 \x043D\x0430 "
    L"\x0437\x0430\x0432\x0438\x0441\x0430\x043D\x0438\x0435:";
constexpr wchar_t kProc2Caption[] =
    L"\x0412\x0442\x043E\x0440\x043E\x0439 \x043F\x0440\x043E\x0446\x0435\x0441\x0441, "
    L"\x0442\x0440\x0435\x0431\x0443\x044E\x0449\x0438\x0439 "
    L"\x043F\x0435\x0440\x0435\x0437\x0430\x043F\x0443\x0441\x043A:";
constexpr wchar_t kTimeIntCaption[] =
    L"\x0418\x043D\x0442\x0435\x0440\x0432\x0430\x043B "
    L"\x043F\x0440\x043E\x0432\x0435\x0440\x043A\x0438, \x0441\x0435\x043A\x0443\x043D\x0434:";
constexpr wchar_t kStartCaption[] = L"\x0421\x0442\x0430\x0440\x0442";
constexpr wchar_t kStopCaption[] = L"\x0421\x0442\x043E\x043F";
constexpr wchar_t kDialogTitle[] =
    L"\x0412\x044B\x0431\x0435\x0440\x0438\x0442\x0435 "
    L"\x0438\x0441\x043F\x043E\x043B\x043D\x044F\x0435\x043C\x044B\x0439 \x0444\x0430\x0439\x043B "
    L"\x043F\x0440\x043E\x0446\x0435\x0441\x0441\x0430";
