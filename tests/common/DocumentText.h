#pragma once

#include "FileBytes.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Exported Word documents read back as their readers see them: python-docx
// (Debian's python3) and LibreOffice's text conversion.

// The program's standard output; a failure is logged and gives what was printed.
inline QString runTool(const QString &program, const QStringList &args, int timeoutMs = 30000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0)
        qWarning().noquote() << program << "failed:" << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The paragraphs of a document as python-docx reads them.
inline QStringList docxParagraphs(const QString &docx)
{
    static const char script[] = "import docx, sys\n"
                                 "for p in docx.Document(sys.argv[1]).paragraphs: print(p.text)\n";
    return runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), docx})
        .split(QLatin1Char('\n'));
}

// Converts the documents to text with LibreOffice, all in one run (each run
// takes seconds); the text of each, empty when it did not convert.
inline QStringList libreOfficeTexts(const QStringList &docs, const QString &outDir)
{
    QTemporaryDir profile;
    runTool(QStringLiteral("soffice"),
            QStringList{QStringLiteral("-env:UserInstallation=file://%1/lo").arg(profile.path()),
                        QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                        QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), outDir}
                + docs,
            180000);
    QStringList texts;
    for (const QString &doc : docs)
        texts << QString::fromUtf8(readFile(outDir + QLatin1Char('/') + QFileInfo(doc).completeBaseName() + ".txt"));
    return texts;
}
