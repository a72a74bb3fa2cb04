#pragma once

#include "VertCodeLabel.h"
#include "frmUserLogin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Drives the login window by keyboard and mouse like a user.
class LoginWindowDriver
{
public:
    LoginWindowDriver() { window.show(); }

    // Exposed and active: window shortcuts such as Return need the active window.
    bool ready()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return window.findChild<T *>(QLatin1String(name));
    }
    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    QString message() const { return child<QLabel>("labMessage")->text(); }
    QString shownCode() const { return child<VertCodeLabel>("labCaptcha")->getCaptcha(); }
    QWidget *overlay() const { return child<QWidget>("loadingLayer"); }

    // Clears the three fields and types into them; "@code" types the shown code.
    void fill(const QString &user, const QString &pass, const QString &code)
    {
        type("editUserName", user);
        type("editPassword", pass);
        type("editCaptcha", code == QLatin1String("@code") ? shownCode() : code);
    }
    void type(const char *name, const QString &text)
    {
        QLineEdit *e = edit(name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    void submit() { QTest::mouseClick(child<QPushButton>("btnSubmit"), Qt::LeftButton); }

    frmUserLogin window;
};
