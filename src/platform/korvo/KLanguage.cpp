#include "KLanguage.h"
#include "KResource.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QTranslator>

#include <atomic>
#include <memory>
#include <vector>

namespace KObj {

namespace {

struct LanguageInfo {
    int32 code;
    const char* name; // catalogue suffix
    QLocale::Language language;
};

// Languages the catalogues may exist for, English first.
constexpr LanguageInfo knownLanguages[] = {
    {LANG_English, "en", QLocale::English},
    {LANG_German, "de", QLocale::German},
};

struct LanguageState {
    QMutex mutex;
    // Read without the mutex: every cell of a list asks (several threads
    // making rows side by side would wait for each other). Stored once the
    // language's catalogues are in.
    std::atomic<int32> current{LANG_English};
    // QCoreApplication keeps only bare pointers to installed translators, so they must live here
    // for as long as they are installed.
    std::vector<std::unique_ptr<QTranslator>> translators;
};

LanguageState& GetState()
{
    static LanguageState state;
    return state;
}

QString CataloguePath(const QString& prefix, const char* name)
{
    // Only the file name is lower-cased, the root keeps the prefix as registered: "Abc" and "de"
    // give ":/Abc/lang/abc_de.qm".
    return GetResourcePath(prefix, QStringLiteral("lang/%1_%2.qm").arg(prefix.toLower(), QLatin1String(name)));
}

bool IsAvailable(const LanguageInfo& info)
{
    if (info.code == LANG_English)
        return true;
    for (const CUnicodeString& prefix : GetResourcePrefixes())
        if (QFile::exists(CataloguePath(prefix, info.name)))
            return true;
    return false;
}

std::vector<const LanguageInfo*> Available()
{
    // The entries point into knownLanguages, so pointers from separate calls can be compared, as
    // FindLanguageIndex does.
    std::vector<const LanguageInfo*> result;
    for (const LanguageInfo& info : knownLanguages)
        if (IsAvailable(info))
            result.push_back(&info);
    return result;
}

const LanguageInfo* Resolve(int32 code)
{
    const std::vector<const LanguageInfo*> available = Available();
    if (code != 0) {
        for (const LanguageInfo* info : available)
            if (info->code == code)
                return info;
        return nullptr;
    }
    // The user's languages in their order of preference (LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG): the first one with a catalogue wins.
    for (const QString& name : QLocale::system().uiLanguages()) {
        // Only the language part counts, so "de-AT" and "de-CH" both find German.
        const QLocale::Language wanted = QLocale(name).language();
        for (const LanguageInfo* info : available)
            if (info->language == wanted)
                return info;
    }
    // The list is never empty, since English is always available, and it comes first in the table.
    return available.front();
}

} // namespace

int FindLanguageIndex(int32 languageCode)
{
    const LanguageInfo* info = Resolve(languageCode);
    if (!info)
        return -1;
    const std::vector<const LanguageInfo*> available = Available();
    for (std::size_t i = 0; i < available.size(); ++i)
        if (available[i] == info)
            return static_cast<int>(i);
    return -1;
}

int GetLanguageCount()
{
    return static_cast<int>(Available().size());
}

int32 GetLanguageCode(int index)
{
    const std::vector<const LanguageInfo*> available = Available();
    if (index < 0 || index >= static_cast<int>(available.size()))
        return -1;
    return available[static_cast<std::size_t>(index)]->code;
}

void SetCurrentLanguageCode(int32 languageCode)
{
    const LanguageInfo* info = Resolve(languageCode);
    if (!info)
        info = Resolve(0);
    LanguageState& state = GetState();
    QMutexLocker lock(&state.mutex);
    for (auto& translator : state.translators)
        QCoreApplication::removeTranslator(translator.get());
    state.translators.clear();

    // Installed last is searched first: English goes in first as the fallback.
    auto install = [&state](const QString& path) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(path) && QCoreApplication::installTranslator(translator.get()))
            state.translators.push_back(std::move(translator));
    };
    const CArray<CUnicodeString> prefixes = GetResourcePrefixes();
    for (const CUnicodeString& prefix : prefixes)
        install(CataloguePath(prefix, knownLanguages[0].name));
    if (info->code != LANG_English) {
        // Qt's own texts (file dialogs, Yes and No) in the same language.
        install(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_") +
                QLatin1String(info->name) + QStringLiteral(".qm"));
        for (const CUnicodeString& prefix : prefixes)
            install(CataloguePath(prefix, info->name));
    }
    // Dates and numbers as the language writes them; the user's own
    // conventions for English and where they are of that language.
    const QLocale system = QLocale::system();
    QLocale::setDefault(info->code == LANG_English || system.language() == info->language ? system
                                                                                          : QLocale(info->language));
    state.current.store(info->code);
}

int32 GetCurrentLanguageCode()
{
    return GetState().current.load();
}

} // namespace KObj
