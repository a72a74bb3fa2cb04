#pragma once

#include <QByteArray>

// Hides the session's sound server from the program and shows it again.
// Hidden before the program's own sound back end first looks (in main,
// before the application object), that back end never reaches it, as in a
// program that started before its sound server; ALSA's bridge to the server
// and the program's own questions to it see it whenever it is shown.
class SoundServerSwitch
{
public:
    // Remembers where the server is, then hides it.
    static void hideAtStart();
    static void hide();
    static void show();

private:
    static QByteArray s_address;
    static bool s_addressSet;
    static QByteArray s_missing;
};
