#pragma once

#include <QCoreApplication>
#include <QTranslator>

// The program's Chinese texts, installed as the client's start installs them, so that the lessons'
// pictures show what a student sees. QUILLORY_TRANSLATION names the zh_cn.qm built beside the client.
inline bool installProgramTranslation()
{
    static QTranslator translator;
    return translator.load(QStringLiteral(QUILLORY_TRANSLATION)) &&
           QCoreApplication::installTranslator(&translator);
}
