#pragma once
// The start-up steps every run mode shares, in their order: the resource
// module, the interface language, the application title, the remoting
// module, the run mode and the help file. The application object runs them;
// they need no window.

#include "MonitorParser.h"

struct TStartupState {
    TRunMode runMode = RM_Server;
    KObj::int32 languageCode = 0; // the code passed to SetCurrentLanguageCode
    KObj::CUnicodeString appTitle;
    KObj::CUnicodeString helpFile; // full path beside the executable
    KObj::CUnicodeString helpTopic;
};

class StartupSteps {
public:
    // All steps in order over the given arguments (element 0 the program).
    // An invalid command line raises ERR_ZOL_INVALID_COMMAND_LINE; a missing
    // resource module raises a CException naming it.
    static TStartupState Run(const KObj::CArray<KObj::CUnicodeString>& args);

    // Registers the resource module "Saxtrel" of the executable's folder.
    static void RegisterResources();
    // The per-user language, taken over from the installation when not
    // chosen yet (-1); an unknown code becomes 0. Returns the code selected.
    static KObj::int32 SelectInterfaceLanguage();
    static KObj::CUnicodeString GetAppTitle();
    // Loads the remoting module; a missing one shows up at the first remote
    // object, so the result is not checked.
    static void LoadRemotingModule();
    // The help topic of the run mode and the help file for the current
    // language, beside the executable (or in an installation's help folder,
    // when that is where its compiled form is).
    static void ChooseHelp(TRunMode runMode, KObj::CUnicodeString& helpFile, KObj::CUnicodeString& helpTopic);

    // The folder of the compiled help file: the executable's, or an
    // installation's help folder when only that holds it.
    static KObj::CUnicodeString GetHelpFolder(const KObj::CUnicodeString& compiledName);

    // The syntax ravelin accepts, in the interface language: for --help and
    // the report of a bad command line.
    static KObj::CUnicodeString GetCommandLineSyntax();
};
