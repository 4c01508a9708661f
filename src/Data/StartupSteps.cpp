/*
 * Runs the start-up sequence and gathers its results in one state object. Resources and language
 * come first because the title is a message and the help file name contains the current language
 * code. The run mode is parsed before the help is chosen, since it selects the topic and, for a
 * user, the base name.
 */
#include "StartupSteps.h"

#include "AppSettings.h"
#include "KException.h"
#include "KFactory.h"
#include "KFile.h"
#include "KLanguage.h"
#include "KMessage.h"
#include "KResource.h"

#include <QDir>
#include <QFileInfo>

using namespace KObj;

TStartupState StartupSteps::Run(const CArray<CUnicodeString>& args)
{
    TStartupState state;
    {
        // A settings file found broken and copied aside is told in the chosen language.
        CSetupNoticeHold notices;
        RegisterResources();
        state.languageCode = SelectInterfaceLanguage();
    }
    state.appTitle = GetAppTitle();
    LoadRemotingModule();
    // The toolkit's own options are taken out first, so that the run mode parser does not meet
    // them.
    state.runMode = ParseRunMode(WithoutToolkitOptions(args));
    ChooseHelp(state.runMode, state.helpFile, state.helpTopic);
    return state;
}

void StartupSteps::RegisterResources()
{
    AddResourcePrefix(QStringLiteral("Saxtrel"), FindModuleFolder(QStringLiteral("Saxtrel.rcc")));
}

// The installation's code is saved for the user as it stands, before the check for a known
// language. The fallback to 0 therefore applies to this run and is not stored.
int32 StartupSteps::SelectInterfaceLanguage()
{
    const CSetup<int32> userLanguage = AppSettings::UserInterfaceLanguage();
    int32 code = userLanguage.Get();
    if (code == -1) {
        code = AppSettings::InstallationInterfaceLanguage().Get();
        try {
            userLanguage.Set(code);
        } catch (const CException&) {
            // A store that cannot be written must not keep the console from
            // starting; the choice is taken over again next time.
        }
    }
    if (FindLanguageIndex(code) == -1)
        code = 0;
    SetCurrentLanguageCode(code);
    return code;
}

CUnicodeString StartupSteps::GetAppTitle()
{
    return CMessage("MSG_EN_BP_LORIMAR");
}

void StartupSteps::LoadRemotingModule()
{
    LoadModule(QStringLiteral("RPCClientWrappers") + QStringLiteral(".dll"));
}

// Needs the interface language to be selected already. With language code 0 and the default base
// name the result ends in DocuvaneDistributed0.chm.
void StartupSteps::ChooseHelp(TRunMode runMode, CUnicodeString& helpFile, CUnicodeString& helpTopic)
{
    CUnicodeString baseName = QStringLiteral("DocuvaneDistributed");
    switch (runMode) {
    case RM_User: {
        helpTopic = QStringLiteral("Operator_work/bg_task_manager");
        // Exact, case-sensitive: only these two spellings mean a stand-alone installation.
        const CUnicodeString stationType = AppSettings::InstallationStationType().Get();
        if (stationType == QLatin1String("Admin") || stationType == QLatin1String("Operator"))
            baseName = QStringLiteral("DocuvaneStandAlone");
        break;
    }
    case RM_Proc:
        helpTopic = QStringLiteral("Architecture/ProcStation");
        break;
    case RM_Server:
    default:
        helpTopic = QStringLiteral("Architecture/ProcServer");
        break;
    }
    const CUnicodeString name = baseName + QString::number(GetCurrentLanguageCode());
    // The .qch file decides the folder, while the path handed back carries the .chm extension.
    helpFile = MergePath(GetHelpFolder(name + QStringLiteral(".qch")), name + QStringLiteral(".chm"));
}

CUnicodeString StartupSteps::GetHelpFolder(const CUnicodeString& compiledName)
{
#ifndef RAVELIN_HELP_FROM_BIN
// The guard lets a build define another relative path.
#define RAVELIN_HELP_FROM_BIN "../share/ravelin/help"
#endif
    // Beside the executable in a build; an installed program keeps its help
    // under the installation's data folder.
    const CUnicodeString exeDir = GetEXEDir();
    // The relative part is appended without a separator, so exeDir has to end with one. cleanPath
    // resolves the ".." and drops a trailing slash, hence the separator added for joining file
    // names.
    const CUnicodeString installed =
        QDir::toNativeSeparators(QDir::cleanPath(exeDir + QStringLiteral(RAVELIN_HELP_FROM_BIN))) + QDir::separator();
    // The executable's folder wins when both places hold the file, and also when neither does.
    if (!QFileInfo::exists(exeDir + compiledName) && QFileInfo::exists(installed + compiledName))
        return installed;
    return exeDir;
}

CUnicodeString StartupSteps::GetCommandLineSyntax()
{
    return CMessage("MSG_ZOL_COMMAND_LINE_SYNTAX");
}
