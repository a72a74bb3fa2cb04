#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

// Window helpers: the application style sheet and faces, the translation tables,
// centring, and the program's modal message boxes.
class UiHelper
{
public:
    enum BoxType { BoxInfo = 0, BoxQuestion = 1, BoxWarn = 2, BoxError = 3, BoxCopied = 4 };

    // Also sets the faces (SetFaces).
    static void SetStyle(const QString &styleName);
    static void SetFaces();
    static void SetChinese();
    static void FormInCenter(QWidget *frm, float scale);
    // A plain drop-down draws its items with the box's own white text; the
    // styled delegate draws them as the style sheet's item rules say. Sets
    // it on every plain drop-down below root.
    static void drawComboItemsAsTheSheetSays(QWidget *root);
    // Wires the receiver's on_<object>_<signal> slots to the objects of that
    // name below root (root itself left out), as a form's set-up does for the
    // whole window; a form built in parts is wired part by part, each object
    // once, with no complaint about slots whose objects are not built yet.
    static void connectSlotsByName(QObject *receiver, QObject *root);

    static void ShowMessageBoxInfo(QString info);
    static void ShowMessageBoxWarn(QString info);
    static void ShowMessageBoxError(QString info);
    // 1 when the user pressed OK, 0 for any other way of closing the box.
    static int ShowMessageBoxQuesion(QString info);

    // Test seam: while a hook is set, no box is shown; the hook receives the
    // box's type and text and its result stands for the user's answer.
    using MessageBoxHook = std::function<int(int type, const QString &text)>;
    static void setMessageBoxHook(MessageBoxHook hook);

private:
    static int showBox(const QString &info, int type);
};
