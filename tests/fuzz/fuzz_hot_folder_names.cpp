// Names met in a hot folder: the claim-folder test and the free name a
// returned or finished entry gets beside the ones there already. A free name
// stays in its folder and names nothing that exists.

#include "ClaimLayout.h"
#include "FuzzInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        Fuzz::Fail("a temporary folder");
    Fuzz::Input input(data, size);
    const int taken = input.Byte() % 4;
    const QString name = input.Utf8();

    bool lowerHex32 = name.size() == 32;
    for (QChar c : name)
        lowerHex32 = lowerHex32 && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
    Fuzz::Require(Daemon::ClaimLayout::IsClaimName(name) == lowerHex32, "claim names are 32 lower-case hex", name);

    // Only what a folder listing can give: no separator, no NUL, not . or ..
    if (name.isEmpty() || name.contains(u'/') || name.contains(QChar(0)) || name == u"." || name == u".." ||
        name.toUtf8().size() > 200)
        return 0;
    const QString base = folder.path();
    QStringList made;
    auto make = [&](const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            made.append(path);
    };
    make(base + u'/' + name);
    for (int n = 2; n < 2 + taken; ++n)
        make(Daemon::ClaimLayout::FreeName(base, name));
    const QString free = Daemon::ClaimLayout::FreeName(base, name);
    const QString fileName = free.mid(base.size() + 1);
    Fuzz::Require(free.startsWith(base + u'/'), "a free name lies in its folder", free);
    Fuzz::Require(!fileName.contains(u'/') && fileName != u"." && fileName != u".." && !fileName.isEmpty(),
                  "a free name is one entry of its folder", free);
    Fuzz::Require(!QFileInfo::exists(free) && !QFileInfo(free).isSymLink(), "a free name names nothing", free);
    for (const QString& path : std::as_const(made))
        QFile::remove(path);
    return 0;
}
