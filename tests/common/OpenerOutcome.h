#pragma once

#include "NoDesktopOpener.h"
#include "StandInOpener.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <memory>

// How a desktop may answer a request to open a file or a web page, for tests
// of what the user is told. addRows() gives a data function its rows:
// "exitCode", what the opener exits with (-1: there is no opener at all), and
// "tell", what the user is then told with %1 the target (empty: nothing).
// An object of the class is the desktop of one row while it lives.
class OpenerOutcome
{
public:
    static void addRows()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("tell");
        const QString noProgram = QStringLiteral("无法打开“%1”：系统中没有能打开它的程序，或该程序启动失败。");
        QTest::newRow("no opener") << -1 << QStringLiteral("无法打开“%1”：系统中没有能打开它的程序（请安装 xdg-utils）。");
        QTest::newRow("opened") << 0 << QString();
        QTest::newRow("no program for it") << 3 << noProgram;
        QTest::newRow("its program failed") << 4 << noProgram;
    }

    explicit OpenerOutcome(int exitCode)
    {
        if (exitCode < 0)
            m_nothingOpens.reset(new NoDesktopOpener);
        else
            m_opener.reset(new StandInOpener(exitCode));
    }

    // Whether the openers were given exactly these targets (in any order:
    // they run side by side) and have all exited and gone, so that all they
    // had to say is said. True at once where there is no opener.
    bool openedAndGone(QStringList targets) const
    {
        if (!m_opener)
            return true;
        targets.sort();
        return QTest::qWaitFor(
            [&] {
                QStringList opened = m_opener->opened();
                opened.sort();
                return opened == targets
                    && qApp->findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
            },
            10000);
    }

private:
    std::unique_ptr<NoDesktopOpener> m_nothingOpens;
    std::unique_ptr<StandInOpener> m_opener;
};
