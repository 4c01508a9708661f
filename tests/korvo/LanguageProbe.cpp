// Prints the interface language that a language code selects under this
// process's locale variables, and one text in it. The language tests run it
// with the variables they vary: the system's locale is read once per process.

#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KMessage.h"
#include "KResource.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    try {
        KObj::AddResourcePrefix(QStringLiteral("Saxtrel"), KObj::GetEXEDir());
    } catch (const KObj::CException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    KObj::SetCurrentLanguageCode(std::atoi(argv[1]));
    std::printf("%d %s\n", KObj::GetCurrentLanguageCode(),
                KObj::CMessage("MSG_ZOL_READY").GetText().toUtf8().constData());
    return 0;
}
